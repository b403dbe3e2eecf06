/*
 * Runs one process-wide Asio io_context on its own thread, created on the first ioContext() or
 * ioExecutor() call and torn down during static destruction. The work guard keeps run() from
 * returning while nothing is queued. IoExecutor posts work into the same context, wrapped so that
 * exceptions are logged. It treats the I/O thread, and any thread marked by an ActiveScope, as
 * current.
 */
#include "tessaly/platform/IoService.hpp"

#include <asio/executor_work_guard.hpp>
#include <asio/post.hpp>

#include <openssl/crypto.h>
#include <openssl/ssl.h>

#include <atomic>
#include <thread>

namespace tessaly::detail {

namespace {

class IoService {
public:
    static IoService& shared() {
        static IoService service;
        return service;
    }

    asio::io_context& context() { return context_; }
    const std::shared_ptr<Executor>& executor() const { return executor_; }

    ~IoService() {
        // Dropping the guard and stopping the context make run() return, so join() can finish.
        // Handlers still queued are left unrun.
        guard_.reset();
        context_.stop();
        if (thread_.joinable()) thread_.join();
    }

private:
    class IoExecutor final : public Executor {
    public:
        explicit IoExecutor(IoService& service) : service_(service) {}
        void post(Work work) override {
            asio::post(service_.context_, [work = std::move(work)] { runGuarded(work, "I/O thread"); });
        }
        bool isCurrent() const override {
            // threadId_ is atomic because the I/O thread writes it while any thread may read it.
            // Until it is stored, it holds a default id that matches no running thread.
            return std::this_thread::get_id() == service_.threadId_.load() || isActive(this);
        }

    private:
        IoService& service_;
    };

    // OpenSSL is set up first, so that its clean-up at exit comes after this
    // thread has ended and released its per-thread state.
    IoService()
        : openssl_(OPENSSL_init_ssl(0, nullptr)),
          guard_(asio::make_work_guard(context_)),
          executor_(std::make_shared<IoExecutor>(*this)),
          thread_([this] {
              threadId_ = std::this_thread::get_id();
              context_.run();
              OPENSSL_thread_stop();
          }) {}

    // Members are initialised in declaration order: OpenSSL, then the context, guard and executor
    // that the thread uses, and the thread last, so its lambda never touches an unbuilt member.
    int openssl_;
    asio::io_context context_;
    asio::executor_work_guard<asio::io_context::executor_type> guard_;
    std::shared_ptr<Executor> executor_;
    std::atomic<std::thread::id> threadId_{};
    std::thread thread_;
};

}  // namespace

asio::io_context& ioContext() { return IoService::shared().context(); }

const std::shared_ptr<Executor>& ioExecutor() { return IoService::shared().executor(); }

}  // namespace tessaly::detail
