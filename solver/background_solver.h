// The solver on a worker thread, for a caller that must never wait: ask()
// hands it a board and returns at once, answer() says whether the answer is
// there yet. A new question cancels the one before, within a millisecond or
// so. The 4x4 pattern tables come from a TableSource, which loads or builds
// them on a thread of its own the first time they are wanted and keeps them
// for every solver that shares it, until it is told to let go of them.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "solver/pattern_tables.h"
#include "solver/solver.h"

namespace solver {

/// The 4x4 pattern tables of one cache folder, loaded from their file or
/// built (and saved) once, and shared.
class TableSource {
public:
    explicit TableSource(std::filesystem::path folder, Partition partition = defaultPartition());
    /// Stops a build that is still running, and waits for it.
    ~TableSource();
    TableSource(const TableSource&) = delete;
    TableSource& operator=(const TableSource&) = delete;

    /// Starts loading or building the tables, unless that has started already.
    void prepare();
    /// The tables, once they are ready; empty if `giveUp` is set first.
    std::shared_ptr<const PatternTables> get(const std::atomic<bool>& giveUp);
    /// The tables if they are ready now, else empty; never waits.
    std::shared_ptr<const PatternTables> ready() const;
    /// What was wrong with the table file or its folder, if anything; the
    /// tables work all the same.
    std::string note() const;
    /// Lets go of tables that their file holds, once loaded: they are mapped
    /// from it again when next wanted (a few milliseconds). Tables in no file
    /// are kept. A solver still using them keeps them until it is done.
    void release();

private:
    void startLoading();  // under mutex_

    const std::filesystem::path folder_;
    const Partition partition_;
    mutable std::mutex mutex_;
    std::condition_variable done_;
    std::shared_ptr<const PatternTables> tables_;
    std::string note_;
    bool inFile_ = false;
    bool finished_ = false;
    std::atomic<bool> stop_{false};
    std::thread loader_;
};

/// An answer, with the question it answers.
struct Reply {
    std::uint64_t question = 0;  // the number ask() gave
    Board board;
    Answer answer;
    double seconds = 0;  // on the worker, waiting for the tables included
};

class BackgroundSolver {
public:
    explicit BackgroundSolver(std::shared_ptr<TableSource> tables);
    /// Cancels what runs and waits for the worker, a millisecond or so.
    ~BackgroundSolver();
    BackgroundSolver(const BackgroundSolver&) = delete;
    BackgroundSolver& operator=(const BackgroundSolver&) = delete;

    /// Asks for a solution of a board, cancelling any question still open;
    /// its number, for the reply.
    std::uint64_t ask(const Board& board);
    /// Drops the open question, if any.
    void cancel();
    /// The reply to the latest question once it is there, and then only once.
    std::optional<Reply> answer();
    /// Whether a question is open: asked and not yet answered or cancelled.
    bool busy() const;

private:
    void work();

    const std::shared_ptr<TableSource> tables_;
    mutable std::mutex mutex_;
    std::condition_variable asked_;
    std::optional<Board> pending_;  // asked and not yet taken by the worker
    std::uint64_t latest_ = 0;      // the number of the latest question
    bool working_ = false;          // the worker has a question
    std::optional<Reply> reply_;
    bool shutdown_ = false;
    std::atomic<bool> cancel_{false};  // set to stop the worker's current question
    std::thread worker_;
};

}  // namespace solver
