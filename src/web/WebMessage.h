// A request and its answer as the page's routes see them, apart from the
// HTTP library (only PageServer.cpp knows it), so that the routes are plain
// code and the program can be built on any system the library reaches.
#pragma once

#include <functional>
#include <map>
#include <string>

struct WebRequest {
    std::string method;  // "GET", "POST", ...
    std::string path;
    std::map<std::string, std::string> query;
    std::string host;           // the Host header
    std::string origin;         // the Origin header; empty when none
    std::string last_event_id;  // the Last-Event-ID header; empty when none
    std::string content_type;
    std::string client;  // the address the request came from
    std::string body;
    // The parts of a multipart/form-data body, by name.
    struct Part {
        std::string content;
        std::string filename;
    };
    std::map<std::string, Part> parts;
    bool multipart = false;
};

struct WebResponse {
    int status = 200;
    std::string content_type = "application/json";
    std::string body;
    // Offered for download under this name (Content-Disposition) when not empty.
    std::string filename;
    // Headers beside the usual ones.
    std::map<std::string, std::string> headers;
    // A stream instead of a body: called again and again, each call waiting
    // a short while and appending what is there to `chunk`, until it
    // returns false.
    std::function<bool(std::string& chunk)> stream;
};
