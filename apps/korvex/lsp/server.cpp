#include "server.h"

#include <condition_variable>
#include <cstdio>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "document_store.h"
#include "korvex/host/core/outside_text.h"
#include "requests.h"
#include "scene_diagnostics.h"

namespace korvex::lsp {

namespace {

using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
constexpr int kInternalError = -32603;
constexpr int kServerNotInitialized = -32002;

/// Writes whole messages, one at a time, from the reading thread and the checking thread.
class Output {
public:
    explicit Output(std::function<void(const std::string&)> write) : write_(std::move(write)) {}
    void send(const Json& message) {
        const std::string body = message.dump(-1, ' ', false, Json::error_handler_t::replace);
        const std::lock_guard lock(mutex_);
        write_(frame_message(body));
    }
    void result(const Json& id, Json result) { send({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}}); }
    void error(const Json& id, int code, const std::string& message) {
        send({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
    }
    void notify(const std::string& method, Json params) {
        send({{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
    }

private:
    std::function<void(const std::string&)> write_;
    std::mutex mutex_;
};

/// The checking thread: takes the latest text of each changed document once it has been quiet
/// for the debounce time, reads it into a tree, runs the loader's check and publishes the result.
class Checker {
public:
    Checker(DocumentStore& store, Output& out, const Registry& registry, std::chrono::milliseconds debounce)
        : store_(store), out_(out), registry_(registry), debounce_(debounce), thread_([this] { run(); }) {}
    ~Checker() {
        {
            const std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    void changed(const std::string& uri) {
        {
            const std::lock_guard lock(mutex_);
            due_[uri] = Clock::now() + debounce_;
        }
        wake_.notify_all();
    }
    void closed(const std::string& uri) {
        const std::lock_guard lock(mutex_);
        due_.erase(uri);
    }

private:
    void run() {
        std::unique_lock lock(mutex_);
        while (!stop_) {
            if (due_.empty()) {
                wake_.wait(lock);
                continue;
            }
            auto next = due_.begin();
            for (auto it = due_.begin(); it != due_.end(); ++it)
                if (it->second < next->second) next = it;
            if (next->second > Clock::now()) {
                wake_.wait_until(lock, next->second);
                continue;
            }
            const std::string uri = next->first;
            due_.erase(next);
            lock.unlock();
            try {
                check(uri);
            } catch (const std::exception& e) {
                // The thread goes on with the other documents (memory ran out for this one, say).
                std::fprintf(stderr, "korvex lsp: checking %s failed: %s\n", escape_controls(uri, false).c_str(),
                             escape_controls(e.what(), false).c_str());
            }
            lock.lock();
        }
    }

    void check(const std::string& uri) {
        std::optional<Snapshot> snapshot = store_.snapshot(uri);
        if (!snapshot) return;
        const auto text = std::make_shared<const std::string>(std::move(snapshot->text));
        // The reading and the loader's check go side by side: each takes about half of the time.
        auto reading =
            std::async(std::launch::async, [text, version = snapshot->version, generation = snapshot->generation] {
                return std::make_shared<const Analysis>(analyse(text, version, generation));
            });
        // A text that does not even mention the format is no scene, and not worth the check.
        std::optional<SceneCheck> result;
        std::string failure;
        if (text->find("\"korvex-scene\"") != std::string::npos) {
            try {
                result = check_scene(*text, snapshot->label, registry_);
            } catch (const std::exception& e) {
                failure = std::string("the check failed: ") + e.what();
            }
        }
        const std::shared_ptr<const Analysis> analysis = reading.get();
        Json diagnostics = Json::array();
        if (analysis->scene && result) {
            diagnostics = scene_diagnostics(*result, analysis->text, analysis->tree, snapshot->encoding);
        } else if (analysis->scene && !failure.empty()) {
            diagnostics.push_back({{"range", range_json(analysis->text, 0, 0, snapshot->encoding)},
                                   {"severity", 1},
                                   {"source", "korvex"},
                                   {"message", failure}});
        }
        // A document closed meanwhile is not reported on.
        if (!store_.adopt(uri, analysis)) return;
        out_.notify("textDocument/publishDiagnostics",
                    {{"uri", uri}, {"version", snapshot->version}, {"diagnostics", std::move(diagnostics)}});
    }

    DocumentStore& store_;
    Output& out_;
    const Registry& registry_;
    std::chrono::milliseconds debounce_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::map<std::string, Clock::time_point> due_;
    bool stop_ = false;
    std::thread thread_;
};

PositionEncoding negotiate(const Json& params, std::string& name) {
    const Json* encodings = nullptr;
    if (params.contains("capabilities") && params["capabilities"].is_object()) {
        const Json& caps = params["capabilities"];
        if (caps.contains("general") && caps["general"].is_object() && caps["general"].contains("positionEncodings"))
            encodings = &caps["general"]["positionEncodings"];
    }
    if (encodings && encodings->is_array())
        for (const Json& e : *encodings) {
            if (!e.is_string()) continue;
            const std::string s = e.get<std::string>();
            if (s == "utf-8" || s == "utf-16" || s == "utf-32") {
                name = s;
                return s == "utf-8"    ? PositionEncoding::utf8
                       : s == "utf-32" ? PositionEncoding::utf32
                                       : PositionEncoding::utf16;
            }
        }
    name = "utf-16";
    return PositionEncoding::utf16;
}

class Server {
public:
    Server(std::function<void(const std::string&)> output, const Registry& registry, const ServerOptions& options)
        : out_(std::move(output)),
          registry_(registry),
          options_(options),
          store_(options.max_document),
          requests_(registry) {}

    /// Handles one message; false once the client has asked to exit.
    bool handle(const std::string& body) {
        Json message;
        try {
            message = Json::parse(body);
        } catch (const Json::exception& e) {
            out_.error(nullptr, kParseError, std::string("the message is not JSON: ") + e.what());
            return true;
        }
        if (!message.is_object() || message.value("jsonrpc", Json()) != "2.0" || !message.contains("method") ||
            !message["method"].is_string()) {
            // A response from the client (to nothing the server asked) needs no answer.
            if (message.is_object() && !message.contains("method") && message.contains("id") &&
                (message.contains("result") || message.contains("error")))
                return true;
            Json id = message.is_object() && message.contains("id") ? message["id"] : Json();
            if (!id.is_string() && !id.is_number_integer()) id = nullptr;
            out_.error(id, kInvalidRequest, "not a JSON-RPC 2.0 request or notification");
            return true;
        }
        const std::string method = message["method"].get<std::string>();
        const bool is_request = message.contains("id");
        const Json id = is_request ? message["id"] : Json();
        if (is_request && !id.is_string() && !id.is_number_integer()) {
            out_.error(nullptr, kInvalidRequest, "a request's id must be a string or an integer");
            return true;
        }
        const Json params = message.contains("params") ? message["params"] : Json::object();
        if (method == "exit") {
            exit_status_ = shut_down_ ? 0 : 1;
            return false;
        }
        if (!initialized_) {
            if (method == "initialize" && is_request) return initialize(id, params);
            if (is_request) out_.error(id, kServerNotInitialized, "the server is not initialized yet");
            return true;
        }
        if (shut_down_) {
            if (is_request) out_.error(id, kInvalidRequest, "the server is shutting down");
            return true;
        }
        try {
            if (is_request) request(id, method, params);
            else notification(method, params);
        } catch (const Json::exception& e) {
            if (is_request) out_.error(id, kInvalidParams, std::string("invalid parameters: ") + e.what());
        } catch (const std::exception& e) {
            if (is_request) out_.error(id, kInternalError, e.what());
        }
        return true;
    }

    int exit_status() const { return exit_status_; }
    /// At the end of the input without exit: clean only after shutdown.
    int end_status() const { return shut_down_ ? 0 : 1; }
    Output& output() { return out_; }

private:
    bool initialize(const Json& id, const Json& params) {
        std::string encoding_name;
        store_.set_encoding(negotiate(params, encoding_name));
        initialized_ = true;
        checker_.emplace(store_, out_, registry_, options_.debounce);
        Json caps = capabilities(encoding_name);
        caps.update(requests_.capabilities());
        out_.result(id,
                    {{"capabilities", std::move(caps)}, {"serverInfo", {{"name", "korvex"}, {"version", KORVEX_VERSION}}}});
        return true;
    }

    static Json capabilities(const std::string& encoding) {
        return {{"positionEncoding", encoding},
                {"textDocumentSync", {{"openClose", true}, {"change", 2}}},
                {"codeActionProvider", {{"codeActionKinds", {"quickfix"}}}}};
    }

    void request(const Json& id, const std::string& method, const Json& params) {
        if (method == "initialize") {
            out_.error(id, kInvalidRequest, "the server is initialized already");
        } else if (method == "shutdown") {
            shut_down_ = true;
            out_.result(id, nullptr);
        } else if (method == "textDocument/codeAction") {
            const std::string uri = params.at("textDocument").at("uri").get<std::string>();
            Json actions = Json::array();
            if (store_.is_scene(uri) && params.contains("context") && params["context"].contains("diagnostics"))
                actions = quick_fixes(params["context"]["diagnostics"], uri);
            out_.result(id, std::move(actions));
        } else if (std::optional<RequestReply> reply = requests_.answer(store_, method, params)) {
            if (reply->error_code != 0) out_.error(id, reply->error_code, reply->error_message);
            else out_.result(id, std::move(reply->result));
        } else {
            out_.error(id, kMethodNotFound, "unknown method " + method);
        }
    }

    void notification(const std::string& method, const Json& params) {
        if (method == "textDocument/didOpen") {
            const Json& doc = params.at("textDocument");
            const std::string uri = doc.at("uri").get<std::string>();
            std::string refused;
            if (store_.open(uri, doc.at("text").get<std::string>(), doc.value("version", 0), refused)) {
                checker_->changed(uri);
            } else {
                refuse(uri, refused);
            }
        } else if (method == "textDocument/didChange") {
            const std::string uri = params.at("textDocument").at("uri").get<std::string>();
            std::string refused;
            if (store_.change(uri, params.at("textDocument").value("version", 0), params.at("contentChanges"), refused)) {
                checker_->changed(uri);
            } else if (!refused.empty()) {
                refuse(uri, refused);
            }
        } else if (method == "textDocument/didClose") {
            const std::string uri = params.at("textDocument").at("uri").get<std::string>();
            checker_->closed(uri);
            const bool had = store_.close(uri);
            if (had) out_.notify("textDocument/publishDiagnostics", {{"uri", uri}, {"diagnostics", Json::array()}});
        }
        // Other notifications ($/cancelRequest, initialized, didSave, settings) need nothing.
    }

    /// A document the server does not keep: the client is told, and its diagnostics are cleared.
    void refuse(const std::string& uri, const std::string& why) {
        checker_->closed(uri);
        store_.close(uri);
        out_.notify("window/showMessage", {{"type", 1}, {"message", "korvex lsp: " + why}});
        out_.notify("textDocument/publishDiagnostics", {{"uri", uri}, {"diagnostics", Json::array()}});
    }

    Output out_;
    const Registry& registry_;
    ServerOptions options_;
    DocumentStore store_;
    Requests requests_;
    // Declared after the store and the output, which it uses, so that it stops first.
    std::optional<Checker> checker_;
    bool initialized_ = false;
    bool shut_down_ = false;
    int exit_status_ = 1;
};

}  // namespace

int serve(FrameReader::Source input, std::function<void(const std::string&)> output, const Registry& registry,
          ServerOptions options) {
    FrameReader reader(std::move(input), options.limits);
    Server server(std::move(output), registry, options);
    for (;;) {
        Frame frame = reader.next();
        switch (frame.status) {
            case FrameStatus::end: return server.end_status();
            case FrameStatus::bad_header:
                server.output().error(nullptr, kParseError, "malformed message header: " + frame.error);
                continue;
            case FrameStatus::too_large: server.output().error(nullptr, kInvalidRequest, frame.error); continue;
            case FrameStatus::message:
                if (!server.handle(frame.body)) return server.exit_status();
                continue;
        }
    }
}

}  // namespace korvex::lsp
