// A stand-in for the web service inside the test run: HTTPS on 127.0.0.1 with a certificate of
// a throw-away authority made at start, the four pages answered from scripts, every request
// recorded.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../scratch_dir.h"

namespace fake {

// Holds replies until opened.
class Gate {
public:
    void open();
    void wait(const std::atomic<bool>& stop);

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool open_ = false;
    friend class Service;
};

struct Reply {
    enum class Mode {
        answer,  // status and body at once
        slow,    // the whole reply after `seconds`
        drip,    // headers, then one body byte every `seconds`
        drop,    // the connection closes without a reply
    };
    int status = 200;
    std::string body;
    Mode mode = Mode::answer;
    double seconds = 0;
    std::shared_ptr<Gate> gate;  // held here first when set
};

struct Request {
    std::string method, path, page;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
    // A multipart body: its part count, the one part's field and file names, raw headers and
    // content, and that content inflated (empty when it is no zlib stream).
    int parts = 0;
    std::string part_name, part_filename, part_headers, part_content, json;
    bool zlib_ok = false;
    // A form body, decoded.
    std::vector<std::pair<std::string, std::string>> form;
};

class Service {
public:
    Service();
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    std::string base_url() const;  // "https://127.0.0.1:<port>/"
    std::string ca_file() const { return ca_file_.string(); }
    int port() const { return port_; }

    // Replies are used in order, one per request to the page; without one the page answers 404.
    void script(const std::string& page, Reply reply);
    // Accepts connections and never begins TLS.
    void stall_handshakes(bool on) { stall_ = on; }

    std::vector<Request> requests() const;
    std::vector<Request> requests_to(const std::string& page) const;
    // Waits (up to 20 s) until `n` requests have arrived in all.
    bool wait_for_requests(size_t n) const;

private:
    void accept_loop();
    void serve(int fd);
    Reply next_reply(const std::string& page);

    ScratchDir dir_{"orvanta-fake-service"};  // first: it outlives whatever a failed start made
    std::filesystem::path ca_file_;
    void* ctx_ = nullptr;  // SSL_CTX
    int listen_fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<bool> stall_{false};
    std::thread acceptor_;
    mutable std::mutex m_;
    mutable std::condition_variable arrived_;
    std::vector<std::thread> connections_;
    std::vector<std::shared_ptr<Gate>> gates_;
    std::map<std::string, std::deque<Reply>> scripts_;
    std::vector<Request> requests_;
    std::condition_variable stop_cv_;
};

// The JSON reply of the download page.
std::string download_reply(const std::string& return_text, const std::string& rows_json = "[]",
                           const std::string& wanted_json = "[]");

}  // namespace fake
