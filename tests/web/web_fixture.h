// A page server of the test's own on a free port, and a client that talks
// to it as the page does (its Host, and its Origin on every POST).
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "support/program.h"
#include "web/PageServer.h"

namespace varnel_test {

const std::filesystem::path RUNS = std::filesystem::path(VARNEL_SOURCE_DIR) / "tests" / "fixtures" / "runs";
using json = nlohmann::ordered_json;

class WebServerTest : public ::testing::Test {
protected:
    PageServer server;
    int port = 0;
    std::string origin;

    void SetUp() override
    {
        ASSERT_TRUE(server.open(0));
        port = server.port();
        origin = "http://127.0.0.1:" + std::to_string(port);
        server.start();
    }
    void TearDown() override { server.close(); }

    httplib::Client client() const
    {
        httplib::Client c("127.0.0.1", port);
        c.set_read_timeout(120, 0);
        return c;
    }
    httplib::Headers page_headers() const { return {{"Origin", origin}}; }

    httplib::Result get(const std::string& path) const { return client().Get(path.c_str()); }
    httplib::Result post(const std::string& path, const std::string& text) const
    {
        return client().Post(path.c_str(), page_headers(), text, "text/plain; charset=utf-8");
    }
    httplib::Result post_form(const std::string& path, const httplib::MultipartFormDataItems& items) const
    {
        return client().Post(path.c_str(), page_headers(), items);
    }

    static json body_of(const httplib::Result& r) { return json::parse(r->body); }

    // Starts a run and returns its id (0 when it did not start).
    int start(const std::string& settings) const
    {
        const auto r = post("/api/runs", settings);
        EXPECT_TRUE(r);
        if (!r || r->status != 202) {
            ADD_FAILURE() << (r ? r->body : "no answer");
            return 0;
        }
        return body_of(r)["id"];
    }

    // Waits for the run to end (a hang guard, not a timing check).
    json finished(int id) const
    {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (std::chrono::steady_clock::now() < give_up) {
            const json state = body_of(get("/api/runs/" + std::to_string(id)));
            if (!state["running"])
                return state;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ADD_FAILURE() << "run " << id << " did not end";
        return json();
    }

    std::string result(int id, const std::string& what) const
    {
        const auto r = get("/api/runs/" + std::to_string(id) + "/" + what);
        EXPECT_TRUE(r && r->status == 200) << what;
        return r ? r->body : "";
    }
};

} // namespace varnel_test
