/*
 * Runs a small HTTPS server in threads of the test process and records what clients send it. The
 * constructor makes an authority and a server certificate, writes the authority to a file for the
 * client to trust, binds a free loopback port and starts the accept thread. Each connection gets
 * its own thread, which reads one request, decodes its body, records it, and then takes the page's
 * next scripted reply and delivers it in the scripted mode. One mutex guards the scripts, the
 * recorded requests and the thread list, while atomic flags and a condition variable let the
 * destructor cut waits short. Tests queue a reply before they trigger the request, since a page
 * with an empty queue answers 404.
 */
#include "fake_service.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace fake {
namespace {

using namespace std::chrono_literals;

// Turns a failed setup step into an exception, so a service that could not start fails its test at
// once with the name of the step.
void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("fake service: ") + what);
}

EVP_PKEY* new_key() {
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    check(key != nullptr, "key");
    return key;
}

// The context names both certificates because some values are computed from them: "hash" from the
// subject's public key, "keyid:always" from the issuer's key identifier. X509_add_ext stores a
// copy, so the local extension is freed here.
void add_ext(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    check(ext != nullptr, "extension");
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// Without an issuer the result is a self-signed authority, otherwise a server certificate signed
// by `issuer_key`. The public key must be set before the extensions, which may hash it, and the
// signature comes last because it covers everything else. The caller owns the result.
X509* new_cert(EVP_PKEY* key, const char* cn, long serial, X509* issuer, EVP_PKEY* issuer_key) {
    X509* cert = X509_new();
    // The field counts from zero, so 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
    // Starting an hour in the past keeps the certificate valid when clocks differ slightly.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 2 * 86400);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Orvanta tests"), -1,
                               -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn), -1, -1, 0);
    X509* signer = issuer ? issuer : cert;
    X509_set_issuer_name(cert, X509_get_subject_name(signer));
    if (!issuer) {
        add_ext(cert, cert, NID_basic_constraints, "critical,CA:TRUE");
        add_ext(cert, cert, NID_key_usage, "critical,keyCertSign,cRLSign");
        add_ext(cert, cert, NID_subject_key_identifier, "hash");
    } else {
        add_ext(cert, issuer, NID_basic_constraints, "critical,CA:FALSE");
        add_ext(cert, issuer, NID_key_usage, "critical,digitalSignature");
        add_ext(cert, issuer, NID_ext_key_usage, "serverAuth");
        // Clients that connect to an IP address match it against this entry, not against the
        // common name.
        add_ext(cert, issuer, NID_subject_alt_name, "IP:127.0.0.1");
        // Copies the identifier that the authority got from its "hash" extension, so the authority
        // has to be complete before this certificate is made.
        add_ext(cert, issuer, NID_authority_key_identifier, "keyid:always");
    }
    check(X509_sign(cert, issuer_key ? issuer_key : key, EVP_sha256()) > 0, "sign");
    return cert;
}

std::string lower(std::string s) {
    // The unsigned parameter matters: passing a negative char to tolower is undefined.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Inflates a complete zlib stream. `ok` is true only if the stream ends exactly where the input
// ends, so truncated data and trailing bytes both count as failure and give an empty string.
std::string inflate_all(const std::string& in, bool& ok) {
    ok = false;
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return {};
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    std::string out;
    char buf[16384];
    int rc;
    do {
        z.next_out = reinterpret_cast<Bytef*>(buf);
        z.avail_out = sizeof buf;
        // With input missing, inflate returns an error code instead of Z_OK once it can make no
        // progress, so the loop ends on truncated data too.
        rc = inflate(&z, Z_NO_FLUSH);
        out.append(buf, sizeof buf - z.avail_out);
    } while (rc == Z_OK);
    ok = rc == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    return ok ? out : std::string();
}

// Decodes one form field, so "a%3Db+c" becomes "a=b c". A percent sign with fewer than two
// characters after it is kept as it is.
std::string percent_decode(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size()) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Walks from delimiter to delimiter, overwriting the part fields each time. With several parts the
// last one remains, and `parts` tells how many there were. Without a boundary the request keeps
// its defaults.
void parse_multipart(Request& r, const std::string& content_type) {
    const size_t b = content_type.find("boundary=");
    if (b == std::string::npos) return;
    std::string boundary = content_type.substr(b + 9);
    if (!boundary.empty() && boundary.front() == '"') boundary = boundary.substr(1, boundary.size() - 2);
    const std::string delim = "--" + boundary;
    size_t at = r.body.find(delim);
    while (at != std::string::npos) {
        size_t start = at + delim.size();
        // Two dashes straight after the delimiter mark the end of the body.
        if (r.body.compare(start, 2, "--") == 0) break;
        start += 2;  // CR LF
        const size_t head_end = r.body.find("\r\n\r\n", start);
        // The line break before a delimiter belongs to the delimiter, so it is searched for along
        // with it and stays out of the content. Compressed content would no longer end cleanly
        // with two extra bytes.
        const size_t next = r.body.find("\r\n" + delim, head_end);
        if (head_end == std::string::npos || next == std::string::npos) break;
        ++r.parts;
        r.part_headers = r.body.substr(start, head_end - start);
        r.part_content = r.body.substr(head_end + 4, next - head_end - 4);
        // Takes the first match, and `name="` is also the tail of `filename="`, so the field name
        // is expected to come first in the part headers.
        auto quoted = [&](const std::string& key) {
            const size_t k = r.part_headers.find(key + "=\"");
            if (k == std::string::npos) return std::string();
            const size_t v = k + key.size() + 2;
            return r.part_headers.substr(v, r.part_headers.find('"', v) - v);
        };
        r.part_name = quoted("name");
        r.part_filename = quoted("filename");
        // Skips the line break so that `at` points at the delimiter again, as the loop expects.
        at = next + 2;
    }
    r.json = inflate_all(r.part_content, r.zlib_ok);
}

// Splits at the separators before decoding, so an encoded "&" or "=" stays part of its value.
// "a=1&b" gives ("a", "1") and ("b", ""); an empty body gives no fields.
void parse_form(Request& r) {
    size_t start = 0;
    while (start <= r.body.size() && !r.body.empty()) {
        size_t amp = r.body.find('&', start);
        const std::string field = r.body.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
        const size_t eq = field.find('=');
        r.form.emplace_back(percent_decode(field.substr(0, eq)),
                            eq == std::string::npos ? std::string() : percent_decode(field.substr(eq + 1)));
        if (amp == std::string::npos) break;
        start = amp + 1;
    }
}

// Repeats until all bytes are taken. False means the connection failed, which is normal when a
// client has timed out and gone.
bool write_all(SSL* ssl, const std::string& s) {
    size_t done = 0;
    while (done < s.size()) {
        const int n = SSL_write(ssl, s.data() + done, static_cast<int>(s.size() - done));
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

const char* reason(int status) { return status == 200 ? "OK" : "Scripted"; }

// A write to a client that has gone raises SIGPIPE in the writing thread; here it stays pending
// in that thread, so the signal can only ever come from the code under test.
void block_sigpipe() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

}  // namespace

void Gate::open() {
    std::lock_guard lock(m_);
    open_ = true;
    cv_.notify_all();
}

// Nothing signals this condition variable when `stop` changes, so the wait runs in 20 ms slices
// and checks the flag after each. An opened gate stays open, and later waits return at once.
void Gate::wait(const std::atomic<bool>& stop) {
    std::unique_lock lock(m_);
    while (!open_ && !stop) cv_.wait_for(lock, 20ms);
}

Service::Service() {
    EVP_PKEY* ca_key = new_key();
    X509* ca = new_cert(ca_key, "Orvanta test authority", 1, nullptr, nullptr);
    EVP_PKEY* key = new_key();
    X509* cert = new_cert(key, "127.0.0.1", 2, ca, ca_key);

    ca_file_ = dir_.path() / "authority.pem";
    FILE* f = std::fopen(ca_file_.c_str(), "w");
    check(f && PEM_write_X509(f, ca) == 1, "authority file");
    std::fclose(f);

    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    check(ctx && SSL_CTX_use_certificate(ctx, cert) == 1 && SSL_CTX_use_PrivateKey(ctx, key) == 1, "context");
    ctx_ = ctx;
    // The context holds its own references to the certificate and key, and the authority lives on
    // in the file, so all four local objects can go.
    X509_free(cert);
    X509_free(ca);
    EVP_PKEY_free(key);
    EVP_PKEY_free(ca_key);

    listen_fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    check(listen_fd_ >= 0, "socket");
    const int one = 1;
    setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // The port stays 0, which makes the system choose a free one; getsockname then reads back
    // which. Services can so run side by side.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    check(bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0, "bind");
    check(listen(listen_fd_, 64) == 0, "listen");
    socklen_t len = sizeof addr;
    getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Started last, because the thread uses the socket and the connections it accepts use the TLS
    // context.
    acceptor_ = std::thread([this] { accept_loop(); });
}

// The order matters. Stop is set first, then pauses and gates are released so that no connection
// thread keeps waiting on them. The accept thread is joined before the list is taken, so no
// connection can be added afterwards. The socket and the context go last, when no thread uses
// them.
Service::~Service() {
    stop_ = true;
    stop_cv_.notify_all();
    for (auto& g : gates_) g->open();
    acceptor_.join();
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(m_);
        // The threads are joined outside the lock, because they may need the same mutex to finish.
        threads.swap(connections_);
    }
    for (auto& t : threads) t.join();
    close(listen_fd_);
    SSL_CTX_free(static_cast<SSL_CTX*>(ctx_));
}

std::string Service::base_url() const { return "https://127.0.0.1:" + std::to_string(port_) + "/"; }

void Service::script(const std::string& page, Reply reply) {
    std::lock_guard lock(m_);
    // The gate is noted before the reply is moved away, so the destructor can open it even if the
    // test never does.
    if (reply.gate) gates_.push_back(reply.gate);
    scripts_[page].push_back(std::move(reply));
}

// Takes the mutex itself, so the caller must not hold it. Each reply serves one request and is
// then gone.
Reply Service::next_reply(const std::string& page) {
    std::lock_guard lock(m_);
    auto& queue = scripts_[page];
    if (queue.empty()) {
        Reply none;
        none.status = 404;
        none.body = "no script for " + page;
        return none;
    }
    Reply r = queue.front();
    queue.pop_front();
    return r;
}

std::vector<Request> Service::requests() const {
    std::lock_guard lock(m_);
    return requests_;
}

std::vector<Request> Service::requests_to(const std::string& page) const {
    std::vector<Request> out;
    for (const Request& r : requests())
        if (r.page == page) out.push_back(r);
    return out;
}

// Counts requests to all pages since the start, so `n` is a running total. Returns false if the
// time runs out.
bool Service::wait_for_requests(size_t n) const {
    std::unique_lock lock(m_);
    return arrived_.wait_for(lock, 20s, [&] { return requests_.size() >= n; });
}

void Service::accept_loop() {
    while (!stop_) {
        pollfd p{listen_fd_, POLLIN, 0};
        // The short poll lets the loop look at the stop flag about every 20 ms; a plain accept
        // could block for good.
        if (poll(&p, 1, 20) <= 0) continue;
        const int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::lock_guard lock(m_);
        connections_.emplace_back([this, fd] { serve(fd); });
    }
}

// Handles one connection from handshake to close, on its own thread. It serves a single request
// and announces that with "Connection: close". A client that leaves early ends the function before
// anything is recorded.
void Service::serve(int fd) {
    block_sigpipe();
    // Bounds every read, so a silent client can't keep this thread, and the destructor that joins
    // it, waiting forever.
    timeval tv{20, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    if (stall_) {
        // The client's hello stays unanswered until it gives up or the service ends.
        std::unique_lock lock(m_);
        stop_cv_.wait_for(lock, 20s, [&] { return stop_.load(); });
        close(fd);
        return;
    }
    SSL* ssl = SSL_new(static_cast<SSL_CTX*>(ctx_));
    SSL_set_fd(ssl, fd);
    auto finish = [&] {
        SSL_free(ssl);
        close(fd);
    };
    // A client that rejects the certificate ends here, which is why refused connections leave no
    // trace in the recorded requests.
    if (SSL_accept(ssl) != 1) {
        finish();
        return;
    }
    std::string data;
    char buf[16384];
    size_t head_end;
    while ((head_end = data.find("\r\n\r\n")) == std::string::npos) {
        const int n = SSL_read(ssl, buf, sizeof buf);
        if (n <= 0) return finish();
        data.append(buf, static_cast<size_t>(n));
    }
    Request r;
    const std::string head = data.substr(0, head_end);
    size_t line_end = head.find("\r\n");
    const std::string first = head.substr(0, line_end);
    r.method = first.substr(0, first.find(' '));
    // For "POST /a.html?x=1 HTTP/1.1" the path is "/a.html?x=1" and the page, the key for scripts,
    // is "a.html".
    r.path = first.substr(first.find(' ') + 1, first.rfind(' ') - first.find(' ') - 1);
    r.page = r.path.substr(1, r.path.find('?') == std::string::npos ? std::string::npos : r.path.find('?') - 1);
    // `line_end` stands on the line break before the next header, so each round starts two
    // characters further on. A repeated header name keeps its last value.
    while (line_end != std::string::npos && line_end < head.size()) {
        const size_t next = head.find("\r\n", line_end + 2);
        const std::string line = head.substr(line_end + 2, next == std::string::npos ? std::string::npos : next - line_end - 2);
        const size_t colon = line.find(':');
        if (colon != std::string::npos) {
            std::string value = line.substr(colon + 1);
            value.erase(0, value.find_first_not_of(' '));
            r.headers[lower(line.substr(0, colon))] = value;
        }
        line_end = next;
    }
    const size_t length = r.headers.count("content-length") ? std::stoul(r.headers["content-length"]) : 0;
    // The reads above may have taken in part of the body along with the headers, so it starts with
    // whatever follows the blank line.
    r.body = data.substr(head_end + 4);
    while (r.body.size() < length) {
        const int n = SSL_read(ssl, buf, sizeof buf);
        if (n <= 0) return finish();
        r.body.append(buf, static_cast<size_t>(n));
    }
    const std::string type = r.headers.count("content-type") ? r.headers["content-type"] : "";
    if (type.rfind("multipart/form-data", 0) == 0) parse_multipart(r, type);
    if (type.rfind("application/x-www-form-urlencoded", 0) == 0) parse_form(r);
    // Copied because the request is moved into the list below.
    const std::string page = r.page;
    {
        std::lock_guard lock(m_);
        // Recorded before the reply is chosen or held at a gate, so a test can wait for the
        // request to arrive while its answer is still held back.
        requests_.push_back(std::move(r));
        arrived_.notify_all();
    }

    Reply reply = next_reply(page);
    if (reply.gate) reply.gate->wait(stop_);
    // Sleeps on the stop condition instead of a plain sleep, so the destructor can end a long
    // delay at once.
    auto pause = [&](double seconds) {
        std::unique_lock lock(m_);
        stop_cv_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return stop_.load(); });
    };
    // The reply has already left its queue, so a dropped request uses up its script like any
    // other.
    if (reply.mode == Reply::Mode::drop) return finish();
    if (reply.mode == Reply::Mode::slow) pause(reply.seconds);
    const std::string headers = "HTTP/1.1 " + std::to_string(reply.status) + " " + reason(reply.status) +
                                "\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(reply.body.size()) +
                                "\r\nConnection: close\r\n\r\n";
    // The headers announce the full length first, so the client keeps waiting for the remaining
    // bytes.
    if (reply.mode == Reply::Mode::drip) {
        if (write_all(ssl, headers))
            for (char c : reply.body) {
                if (stop_ || !write_all(ssl, std::string(1, c))) break;
                pause(reply.seconds);
            }
    } else {
        write_all(ssl, headers + reply.body);
    }
    SSL_shutdown(ssl);
    finish();
}

std::string download_reply(const std::string& return_text, const std::string& rows_json,
                           const std::string& wanted_json) {
    // The return text is pasted in unescaped and the other two arguments must already be JSON.
    // With the defaults, "Succeed." gives ["Succeed.", [], []].
    return "[\"" + return_text + "\", " + rows_json + ", " + wanted_json + "]";
}

}  // namespace fake
