@echo off
rem Double-click: serves the planner's page and opens it in the browser,
rem at http://127.0.0.1:8765/ or, when another program holds that port,
rem at a free one.  Closing this window (or Ctrl-C in it) ends it.
cd /d "%~dp0"
varnel.exe --serve --open
if "%errorlevel%"=="1" varnel.exe --serve 0 --open
if "%errorlevel%"=="1" pause
