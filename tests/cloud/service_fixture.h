// Tests against the local stand-in of the web service: the program's requests go to it, trusting
// only its throw-away authority.
#pragma once

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <memory>
#include <mutex>

#include "app/background_threads.h"
#include "cloud/service_request.h"
#include "core/constants.h"
#include "fake_service.h"

inline cloud::ServiceEndpoint endpoint_of(const fake::Service& s) {
    cloud::ServiceEndpoint ep;
    ep.base_url = s.base_url();
    ep.ca_file = s.ca_file();
    ep.no_proxy = "127.0.0.1";  // a proxy variable of the machine must not catch these
    ep.total_seconds = 10;
    return ep;
}

inline void clear_shared_map() {
    std::lock_guard lock(core::share_lock);
    core::thread_shared_dict = core::Value::dict();
}

inline core::Value shared_map_copy() {
    std::lock_guard lock(core::share_lock);
    return core::thread_shared_dict.deep_copy();
}

class ServiceTest : public testing::Test {
protected:
    static void SetUpTestSuite() { curl_global_init(CURL_GLOBAL_DEFAULT); }

    void SetUp() override {
        service = std::make_unique<fake::Service>();
        cloud::set_service_endpoint(endpoint_of(*service));
        clear_shared_map();
    }

    void TearDown() override {
        background::join_all();
        cloud::set_service_endpoint({});
        service.reset();
        clear_shared_map();
    }

    std::unique_ptr<fake::Service> service;
};
