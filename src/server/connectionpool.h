#pragma once
// A fixed set of open database connections shared by the request threads: a caller borrows one
// for the length of a call and waits while all are lent.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace server {

template <class Connection>
class ConnectionPool {
public:
    class Lease {
    public:
        Lease(ConnectionPool& pool, std::unique_ptr<Connection> c) : pool_(pool), c_(std::move(c)) {}
        ~Lease() { pool_.give_back(std::move(c_)); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Connection& operator*() { return *c_; }
        Connection* operator->() { return c_.get(); }
        // Puts a fresh connection in place of a broken one.
        void replace(std::unique_ptr<Connection> c) { c_ = std::move(c); }

    private:
        ConnectionPool& pool_;
        std::unique_ptr<Connection> c_;
    };

    void add(std::unique_ptr<Connection> c) { give_back(std::move(c)); }

    Lease borrow() {
        std::unique_lock lock(mutex_);
        freed_.wait(lock, [&] { return !idle_.empty(); });
        auto c = std::move(idle_.back());
        idle_.pop_back();
        return Lease(*this, std::move(c));
    }

private:
    void give_back(std::unique_ptr<Connection> c) {
        {
            std::lock_guard lock(mutex_);
            idle_.push_back(std::move(c));
        }
        freed_.notify_one();
    }

    std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<std::unique_ptr<Connection>> idle_;
};

}  // namespace server
