#include "front/ServeCommand.h"

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "platform/Browser.h"
#include "platform/StopSignals.h"
#include "text/Console.h"
#include "web/PageServer.h"

int parse_port(const char* text)
{
    const size_t length = std::strlen(text);
    if (length == 0 || length > 5 || std::strspn(text, "0123456789") != length)
        return -1;
    const int port = std::stoi(text);
    return port <= 65535 ? port : -1;
}

// The server runs on threads of its own; this one waits for the signal
// that ends it (the search of a page stops by its own request, never by
// this flag).
int serve_pages(int port, bool open_page)
{
    PageServer server;
    if (!server.open(port)) {
        console_error("error : 127.0.0.1 のポート %d で待ち受けられません (ほかのプログラムが使っていませんか)\n",
                      port);
        console_flush();
        return 1;
    }
    catch_stop_signals();
    server.start();
    const std::string address = "http://127.0.0.1:" + std::to_string(server.port()) + "/";
    console_printf("%s\n", address.c_str());
    console_printf("ブラウザで上のアドレスを開いてください。Ctrl-C で終了します。\n");
    console_flush();
    if (open_page && !open_in_browser(address.c_str()))
        console_error("warning : ブラウザを開けませんでした。上のアドレスをブラウザで開いてください\n");
    while (caught_signal() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    server.close();
    const int signo = caught_signal();
    release_stop_signals();
    console_error("info : %sでサーバーを終了しました\n", signal_name(signo));
    console_flush();
    return 128 + signo;
}
