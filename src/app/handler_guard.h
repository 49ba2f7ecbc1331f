// Event handlers run through guarded(): an exception that reached the toolkit's dispatch would
// end the program and take the unsaved tasks with it, so it is caught at the handler, reported,
// and the program goes on with its data as it is.
#pragma once

#include <exception>
#include <functional>
#include <string>

namespace ui {

// Where the report goes. The default writes to stderr and shows a message (one box per distinct
// text, so a handler that fails on every tick does not stack up boxes); tests replace it.
using ErrorSink = std::function<void(const std::string& where, const std::string& what)>;
void set_error_sink(ErrorSink sink);
void report_handler_error(const std::string& where, const std::string& what);

template <class Fn>
auto guarded(const char* where, Fn fn) {
    return [where, fn](auto& evt) {
        try {
            fn(evt);
        } catch (const std::exception& e) {
            report_handler_error(where, e.what());
        } catch (...) {
            report_handler_error(where, "unknown error");
        }
    };
}

}  // namespace ui
