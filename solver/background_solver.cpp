// One worker thread per solver takes the latest question, waits for the
// tables if it needs them (a newer question or the solver's end stops the
// wait, not the build), and solves with a cancel flag that ask(), cancel()
// and the destructor set.
#include "solver/background_solver.h"

#include <chrono>
#include <new>
#include <utility>

#include "solver/table_file.h"

namespace solver {

TableSource::TableSource(std::filesystem::path folder, Partition partition)
    : folder_(std::move(folder)), partition_(std::move(partition)) {}

TableSource::~TableSource() {
    stop_.store(true);
    if (loader_.joinable()) loader_.join();
}

void TableSource::prepare() {
    std::lock_guard lock(mutex_);
    startLoading();
}

void TableSource::startLoading() {
    if (loader_.joinable() || finished_) return;
    loader_ = std::thread([this] {
        LoadedTables loaded;
        try {
            loaded = loadOrBuildTables(folder_, partition_, &stop_);
        } catch (const std::bad_alloc&) {
            loaded.note = "there was not enough memory to load the tables";
        }
        std::lock_guard done(mutex_);
        tables_ = std::move(loaded.tables);
        note_ = std::move(loaded.note);
        inFile_ = loaded.inFile && tables_ != nullptr;
        finished_ = true;
        done_.notify_all();
    });
}

std::shared_ptr<const PatternTables> TableSource::get(const std::atomic<bool>& giveUp) {
    std::unique_lock lock(mutex_);
    // `giveUp` is set by others without this lock, so look at it now and then;
    // tables let go of meanwhile are loaded again.
    while (!finished_ && !giveUp.load()) {
        startLoading();
        done_.wait_for(lock, std::chrono::milliseconds(5));
    }
    return tables_;
}

void TableSource::release() {
    std::thread finished;
    {
        std::lock_guard lock(mutex_);
        if (!finished_ || !inFile_) return;
        tables_.reset();
        inFile_ = false;
        finished_ = false;
        finished = std::move(loader_);
    }
    // The loader has set finished_ as its last step: this wait is short.
    if (finished.joinable()) finished.join();
}

std::shared_ptr<const PatternTables> TableSource::ready() const {
    std::lock_guard lock(mutex_);
    return tables_;
}

std::string TableSource::note() const {
    std::lock_guard lock(mutex_);
    return note_;
}

BackgroundSolver::BackgroundSolver(std::shared_ptr<TableSource> tables)
    : tables_(std::move(tables)), worker_([this] { work(); }) {}

BackgroundSolver::~BackgroundSolver() {
    {
        std::lock_guard lock(mutex_);
        shutdown_ = true;
        cancel_.store(true);
    }
    asked_.notify_all();
    worker_.join();
}

std::uint64_t BackgroundSolver::ask(const Board& board) {
    std::uint64_t question;
    {
        std::lock_guard lock(mutex_);
        question = ++latest_;
        pending_ = board;
        reply_.reset();
        cancel_.store(true);  // whatever runs now answers an older question
    }
    asked_.notify_all();
    return question;
}

void BackgroundSolver::cancel() {
    std::lock_guard lock(mutex_);
    ++latest_;  // no question has this number: a reply on its way is dropped
    pending_.reset();
    reply_.reset();
    cancel_.store(true);
}

std::optional<Reply> BackgroundSolver::answer() {
    std::lock_guard lock(mutex_);
    return std::exchange(reply_, std::nullopt);
}

bool BackgroundSolver::busy() const {
    std::lock_guard lock(mutex_);
    return pending_.has_value() || working_;
}

void BackgroundSolver::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        asked_.wait(lock, [this] { return shutdown_ || pending_.has_value(); });
        if (shutdown_) return;
        const Board board = *pending_;
        const std::uint64_t question = latest_;
        pending_.reset();
        working_ = true;
        cancel_.store(false);
        lock.unlock();

        const auto start = std::chrono::steady_clock::now();
        std::shared_ptr<const PatternTables> tables;
        if (board.size == 4 && validate(board)) tables = tables_->get(cancel_);
        Answer answer;
        if (!cancel_.load()) answer = solve(board, tables.get(), &cancel_);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

        lock.lock();
        working_ = false;
        if (question == latest_ && !cancel_.load() && answer.problem != Problem::cancelled)
            reply_ = Reply{question, board, std::move(answer), seconds};
    }
}

}  // namespace solver
