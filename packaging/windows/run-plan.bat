@echo off
rem Double-click: plans with the settings of VarnelC.cfg beside this file,
rem prints the plan in this window and opens its report page (plan.html)
rem in the browser; the window stays until a key is pressed.
cd /d "%~dp0"
varnel.exe export_html plan.html
set status=%errorlevel%
if "%status%"=="0" start "" "plan.html"
if "%status%"=="130" start "" "plan.html"
echo.
pause
