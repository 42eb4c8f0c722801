// The solver on its worker thread, driven as the game drives it: questions
// that never wait, answers picked up when they are there, questions that
// replace and cancel the one before, and tables shared and built on a thread
// of their own. Groups of four tiles keep the tables quick to build, and the
// hardest boards long to search, so that there is a search to cancel.
#include "solver/background_solver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "solver_fixture.h"
#include "test_files.h"

namespace {

using namespace std::chrono_literals;
using solver::BackgroundSolver;
using solver::Board;
using solver::Reply;
using solver::TableSource;
using Clock = std::chrono::steady_clock;

solver::Partition smallGroups() {
    return {{{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15}}};
}

// One of the boards that need 80 slides: minutes of search with small groups.
const Board kHardest = solver_test::boardOf({0, 12, 9, 13, 15, 11, 10, 14, 3, 7, 5, 6, 4, 8, 2, 1});

// The reply, waiting for it at most `limit`, as a game would over many frames.
std::optional<Reply> awaitReply(BackgroundSolver& solver, std::chrono::milliseconds limit = 30s) {
    const auto until = Clock::now() + limit;
    while (Clock::now() < until) {
        if (auto reply = solver.answer()) return reply;
        std::this_thread::sleep_for(1ms);
    }
    return std::nullopt;
}

class SolverInBackground : public ::testing::Test {
protected:
    testing_files::TemporaryFolder scratch_;
    std::shared_ptr<TableSource> tables_ =
        std::make_shared<TableSource>(scratch_.path(), smallGroups());
};

TEST_F(SolverInBackground, AQuestionNeverWaitsAndItsAnswerComesOnce) {
    BackgroundSolver solver(tables_);
    std::mt19937 random(1);
    for (int size = 3; size <= 6; ++size) {
        SCOPED_TRACE(size);
        const Board board = solver_test::randomWalk(size, 30, random);
        const auto asked = Clock::now();
        const std::uint64_t question = solver.ask(board);
        EXPECT_LT(Clock::now() - asked, 50ms);  // a frame is never held up
        const auto reply = awaitReply(solver);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->question, question);
        EXPECT_EQ(reply->board, board);
        ASSERT_TRUE(reply->answer) << reply->answer.reason;
        EXPECT_TRUE(solver_test::solves(board, reply->answer.slides));
        EXPECT_EQ(reply->answer.shortest, size <= 4);
        EXPECT_FALSE(solver.answer());  // once only
        EXPECT_FALSE(solver.busy());
    }
    EXPECT_TRUE(tables_->ready());  // the 4x4 question had them built
}

TEST_F(SolverInBackground, ANewQuestionReplacesTheOpenOne) {
    BackgroundSolver solver(tables_);
    std::mt19937 random(2);
    const Board easy = solver_test::randomWalk(4, 12, random);
    solver.ask(kHardest);
    std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(solver.busy());
    const auto asked = Clock::now();
    const std::uint64_t question = solver.ask(easy);
    const auto reply = awaitReply(solver);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->question, question);
    EXPECT_EQ(reply->board, easy);
    EXPECT_LT(Clock::now() - asked, 5s);  // the hard search stopped for it
    EXPECT_TRUE(solver_test::solves(easy, reply->answer.slides));
}

TEST_F(SolverInBackground, ACancelledQuestionIsNeverAnswered) {
    BackgroundSolver solver(tables_);
    std::mt19937 random(3);
    solver.ask(kHardest);
    std::this_thread::sleep_for(20ms);
    solver.cancel();
    const auto until = Clock::now() + 5s;
    while (solver.busy() && Clock::now() < until) std::this_thread::sleep_for(1ms);
    EXPECT_FALSE(solver.busy());
    EXPECT_FALSE(solver.answer());
    // A question after it is answered as usual.
    const Board easy = solver_test::randomWalk(3, 20, random);
    solver.ask(easy);
    const auto reply = awaitReply(solver);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->board, easy);
}

TEST_F(SolverInBackground, ABadBoardIsAnsweredWithItsReason) {
    BackgroundSolver solver(tables_);
    solver.ask(solver_test::boardOf({1, 2, 3, 4, 5, 6, 8, 7, 0}));
    const auto reply = awaitReply(solver);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->answer.problem, solver::Problem::unsolvable);
    EXPECT_FALSE(tables_->ready());  // no 4x4 question, no tables
}

TEST_F(SolverInBackground, EndsPromptlyWhateverItIsDoing) {
    // While the default tables are being built for it, and in a long search.
    auto building = std::make_shared<TableSource>(scratch_.path() / "default");
    for (const auto& source : {building, tables_}) {
        auto solver = std::make_unique<BackgroundSolver>(source);
        solver->ask(kHardest);
        std::this_thread::sleep_for(50ms);
        const auto ending = Clock::now();
        solver.reset();
        EXPECT_LT(Clock::now() - ending, 5s);
    }
    // The build itself stops when its source goes.
    EXPECT_FALSE(building->ready());
    const auto ending = Clock::now();
    building.reset();
    EXPECT_LT(Clock::now() - ending, 5s);
}

TEST_F(SolverInBackground, TwoSolversShareOneBuildOfTheTables) {
    BackgroundSolver first(tables_), second(tables_);
    std::mt19937 random(5);
    const Board one = solver_test::randomWalk(4, 20, random),
                two = solver_test::randomWalk(4, 24, random);
    first.ask(one);
    second.ask(two);
    const auto firstReply = awaitReply(first), secondReply = awaitReply(second);
    ASSERT_TRUE(firstReply);
    ASSERT_TRUE(secondReply);
    EXPECT_TRUE(solver_test::solves(one, firstReply->answer.slides));
    EXPECT_TRUE(solver_test::solves(two, secondReply->answer.slides));
    EXPECT_EQ(tables_->note(), "");
    // One file, built once, in the folder.
    EXPECT_TRUE(std::filesystem::is_regular_file(scratch_.path() / solver::kTableFileName));
}

// Whether this process has the table file of `folder` mapped, looking for up
// to `limit` until it is as `wanted` (a worker lets go of its tables just
// after its answer is out).
bool tableFileMapped(const std::filesystem::path& folder, bool wanted,
                     std::chrono::milliseconds limit = 2s) {
    const std::string file = (folder / solver::kTableFileName).string();
    const auto until = Clock::now() + limit;
    for (;;) {
        std::ifstream maps("/proc/self/maps");
        bool mapped = false;
        for (std::string line; !mapped && std::getline(maps, line);)
            mapped = line.find(file) != std::string::npos;
        if (mapped == wanted || Clock::now() > until) return mapped;
        std::this_thread::sleep_for(1ms);
    }
}

// Let go of between questions, the tables come back from their file for the
// next one, and their memory goes back meanwhile; tables that no file holds
// stay, as there is nothing to read them from.
TEST_F(SolverInBackground, TablesLetGoOfComeBackFromTheirFile) {
    std::mt19937 random(6);
    const auto homeless = scratch_.path() / "not-a-folder";
    std::ofstream(homeless) << "x";
    for (const auto& source : {tables_, std::make_shared<TableSource>(homeless, smallGroups())}) {
        const bool inFile = source == tables_;
        SCOPED_TRACE(inFile);
        BackgroundSolver solver(source);
        for (int question = 0; question < 3; ++question) {
            const Board board = solver_test::randomWalk(4, 30, random);
            solver.ask(board);
            const auto reply = awaitReply(solver);
            ASSERT_TRUE(reply);
            ASSERT_TRUE(reply->answer) << reply->answer.reason;
            EXPECT_TRUE(reply->answer.shortest);
            EXPECT_TRUE(solver_test::solves(board, reply->answer.slides));
            EXPECT_TRUE(source->ready());
            // The first question's tables were built (and saved); later ones are read.
            if (inFile && question > 0) {
                EXPECT_TRUE(tableFileMapped(scratch_.path(), true));
            }
            source->release();
            EXPECT_EQ(source->ready() != nullptr, !inFile);
            if (inFile) {
                EXPECT_FALSE(tableFileMapped(scratch_.path(), false));
            }
        }
    }
}

}  // namespace
