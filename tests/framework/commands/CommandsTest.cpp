/*
 * Exercises single commands, the sequence and parallel groups built from them, the group factory,
 * and waiters whose result reaches their command through a per-frame check. The group tests add
 * small helper commands, subscribe through Reports before calling Execute, and then compare the
 * results, the order in which members ran or the errors logged. Helpers finish either inside
 * Execute or when the test says so, which covers both ways a member can report to its group.
 * Several tests also destroy a group or waiter while work is pending, to show that a late result
 * does not reach a freed object.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Log.h"
#include "framework/commands/AbstractWaiter.h"
#include "framework/commands/ActionCommand.h"
#include "framework/commands/MacroCommandsFactory.h"
#include "framework/commands/ParallelCommand.h"
#include "framework/commands/SequenceCommand.h"
#include "tests/support/FrameSteps.h"

using namespace Movra::Core::Commands;
using Engine::LogCapture;
using Engine::LogLevel;

namespace CommandsTest {

// A command completed by hand, counting how often it was executed.
class ManualCommand : public AbstractCommand {
public:
    int executed = 0;
    // Starting does not complete the command, so a test can look at the state between the start
    // and the result.
    void Execute() override { ++executed; }
    void Finish(bool result) { OnCompleted(result); }
};

// Records every Completed report of a command.
struct Reports {
    std::vector<bool> results;
    // The callback keeps the address of this object and the subscription is let go, so a Reports
    // must not be copied or moved, and must still exist whenever the command reports.
    explicit Reports(ICommand& command) {
        command.Completed.Add([this](ICommand&, bool result) { results.push_back(result); }).Release();
    }
};

// An action command that completes at once with `result`, noting that it ran.
std::shared_ptr<ActionCommand> Immediate(bool result, std::vector<std::string>& trace, std::string name) {
    return std::make_shared<ActionCommand>([result, &trace, name](ActionCommand::Callback done) {
        // The name is noted before the result is given. A group may start its next member from
        // inside done, and noting the name afterwards would then put "b" ahead of "a" in the
        // trace.
        trace.push_back(name);
        done(result);
    });
}

// An action command that keeps its callback for the test to call later.
std::shared_ptr<ActionCommand> Deferred(ActionCommand::Callback& keep, std::vector<std::string>& trace,
                                        std::string name) {
    // Both keep and trace are held by reference and must outlive the command. Running the command
    // again would replace the callback kept from the earlier run.
    return std::make_shared<ActionCommand>([&keep, &trace, name](ActionCommand::Callback done) {
        trace.push_back(name);
        keep = std::move(done);
    });
}

}  // namespace CommandsTest

using namespace CommandsTest;

TEST(Commands, FullNameIsTheDottedClassName) {
    ActionCommand action(nullptr);
    ManualCommand manual;
    SequenceCommand sequence;
    EXPECT_EQ(action.FullName(), "Movra.Core.Commands.ActionCommand");
    // The expected text includes the namespace, which is why the helpers live in a named one and
    // not in an unnamed one.
    EXPECT_EQ(manual.FullName(), "CommandsTest.ManualCommand");
    EXPECT_EQ(sequence.FullName(), "Movra.Core.Commands.SequenceCommand");
}

TEST(Commands, OnCompletedMayRepeatAndEachCallReportsAgain) {
    auto command = std::make_shared<ManualCommand>();
    Reports reports(*command);
    EXPECT_FALSE(command->IsCompleted());
    command->Finish(true);
    EXPECT_TRUE(command->IsCompleted());
    command->Finish(false);
    EXPECT_EQ(reports.results, (std::vector<bool>{true, false}));
}

TEST(Commands, ActionCommandWithoutActionNeverCompletesAndLateCallbacksAreIgnored) {
    auto empty = std::make_shared<ActionCommand>(nullptr);
    Reports emptyReports(*empty);
    // Without an action there is nobody to call back, so the command stays open instead of
    // counting as a success.
    empty->Execute();
    EXPECT_FALSE(empty->IsCompleted());
    EXPECT_TRUE(emptyReports.results.empty());

    ActionCommand::Callback keep;
    std::vector<std::string> trace;
    {
        // The only owner of the command ends with this block, while its callback lives on in keep.
        auto command = Deferred(keep, trace, "late");
        command->Execute();
    }
    ASSERT_TRUE(keep);
    keep(true);  // the command is gone: nothing happens (and nothing is touched)
    EXPECT_EQ(trace, (std::vector<std::string>{"late"}));
}

TEST(Commands, SequenceStopsAtTheSecondOfThreeAndReportsOnce) {
    LogCapture capture;
    std::vector<std::string> trace;
    ActionCommand::Callback second;
    auto sequence = std::make_shared<SequenceCommand>();
    sequence->Add(Immediate(true, trace, "first"));
    sequence->Add(Deferred(second, trace, "second"));
    // Would complete at once if it were started, so its absence from the trace proves that the
    // sequence stopped at the failure.
    sequence->Add(Immediate(true, trace, "third"));
    Reports reports(*sequence);

    sequence->Execute();
    EXPECT_EQ(trace, (std::vector<std::string>{"first", "second"}));
    EXPECT_FALSE(sequence->IsCompleted());

    second(false);
    second(false);  // the member reporting again no longer reaches the sequence
    EXPECT_EQ(trace, (std::vector<std::string>{"first", "second"}));
    EXPECT_TRUE(sequence->IsCompleted());
    EXPECT_EQ(reports.results, (std::vector<bool>{false}));
    // Comparing the whole list also shows that the second failure report logged nothing more. The
    // message names the member that failed, not the sequence.
    EXPECT_EQ(capture.Messages(LogLevel::Error),
              (std::vector<std::string>{
                  "Error on execute command Movra.Core.Commands.ActionCommand. Sequence command failed."}));
}

TEST(Commands, SequenceOfSynchronousOrNoMembersCompletesInsideExecute) {
    std::vector<std::string> trace;
    auto empty = std::make_shared<SequenceCommand>();
    // Subscribed before Execute, since a group without members reports success from inside that
    // call.
    Reports emptyReports(*empty);
    empty->Execute();
    EXPECT_EQ(emptyReports.results, (std::vector<bool>{true}));

    auto sequence = std::make_shared<SequenceCommand>();
    for (const char* name : {"a", "b", "c"}) sequence->Add(Immediate(true, trace, name));
    Reports reports(*sequence);
    sequence->Execute();
    EXPECT_EQ(trace, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(reports.results, (std::vector<bool>{true}));
}

TEST(Commands, SequenceNamesAFailedMemberByItsOwnClassAndIgnoresNullMembers) {
    LogCapture capture;
    auto failing = std::make_shared<ManualCommand>();
    auto sequence = std::make_shared<SequenceCommand>();
    // The null is dropped or passed over, so Execute still reaches the manual command and waits
    // for it.
    sequence->Add(nullptr);
    sequence->Add(failing);
    Reports reports(*sequence);
    sequence->Execute();
    failing->Finish(false);
    EXPECT_EQ(reports.results, (std::vector<bool>{false}));
    EXPECT_TRUE(capture.Contains(LogLevel::Error,
                                 "Error on execute command CommandsTest.ManualCommand. Sequence command failed."));
}

TEST(Commands, MacroCommandGoneBeforeItsMemberFinishesIsNotCalled) {
    auto member = std::make_shared<ManualCommand>();
    auto other = std::make_shared<ManualCommand>();
    {
        // The test shares ownership of the members only, so both groups are destroyed at the end
        // of this block with their members started and unfinished.
        auto sequence = std::make_shared<SequenceCommand>();
        auto parallel = std::make_shared<ParallelCommand>();
        sequence->Add(member);
        parallel->Add(other);
        sequence->Execute();
        parallel->Execute();
    }
    // Under the address sanitizer a dangling subscription would show here.
    member->Finish(true);
    other->Finish(false);
    // An empty event shows that each group took its own subscription off the member, not merely
    // that a late call did no harm.
    EXPECT_TRUE(member->Completed.Empty());
    EXPECT_TRUE(other->Completed.Empty());
}

TEST(Commands, ParallelFailsWhenALaterMemberFailsAfterASynchronousSuccess) {
    LogCapture capture;
    std::vector<std::string> trace;
    ActionCommand::Callback second;
    auto parallel = std::make_shared<ParallelCommand>();
    parallel->Add(Immediate(true, trace, "first"));
    parallel->Add(Deferred(second, trace, "second"));
    Reports reports(*parallel);

    parallel->Execute();
    EXPECT_EQ(trace, (std::vector<std::string>{"first", "second"}));
    // The first member has already succeeded, but one success must not complete the group while
    // the second is still open.
    EXPECT_TRUE(reports.results.empty());

    second(false);
    EXPECT_EQ(reports.results, (std::vector<bool>{false}));
    EXPECT_EQ(capture.Messages(LogLevel::Error),
              (std::vector<std::string>{
                  "Error on execute command Movra.Core.Commands.ActionCommand. Parallel command failed."}));
}

TEST(Commands, ParallelOfSynchronousOrNoMembersCompletesInsideExecute) {
    std::vector<std::string> trace;
    auto empty = std::make_shared<ParallelCommand>();
    Reports emptyReports(*empty);
    empty->Execute();
    EXPECT_EQ(emptyReports.results, (std::vector<bool>{true}));

    auto parallel = std::make_shared<ParallelCommand>();
    for (const char* name : {"a", "b", "c"}) parallel->Add(Immediate(true, trace, name));
    Reports reports(*parallel);
    parallel->Execute();
    EXPECT_EQ(trace, (std::vector<std::string>{"a", "b", "c"}));
    // One report for three members: when "a" succeeds inside Execute, "b" and "c" have not been
    // started yet, and the group must not take that moment for the end.
    EXPECT_EQ(reports.results, (std::vector<bool>{true}));
}

TEST(Commands, ParallelAfterAFailureIgnoresSuccessesAndReportsEveryFurtherFailure) {
    LogCapture capture;
    auto a = std::make_shared<ManualCommand>();
    auto b = std::make_shared<ManualCommand>();
    auto c = std::make_shared<ManualCommand>();
    auto parallel = std::make_shared<ParallelCommand>();
    for (auto& member : {a, b, c}) parallel->Add(member);
    Reports reports(*parallel);
    parallel->Execute();
    // Starting the group starts its members without waiting for any of them; none has finished at
    // this point.
    EXPECT_EQ(a->executed + b->executed + c->executed, 3);

    a->Finish(false);  // completes the group with failure at once; b and c keep running
    b->Finish(true);   // the failed member stays listed: no success report
    c->Finish(false);  // a further failure reports again
    // The two entries come from a and c. The success of b falls between them and leaves no entry.
    EXPECT_EQ(reports.results, (std::vector<bool>{false, false}));
    EXPECT_EQ(capture.Count(LogLevel::Error), 2u);
}

// The owner lets go of the group when it reports; a member failing inside
// Execute() must not leave Execute() starting the rest on a freed group.
TEST(Commands, ParallelReleasedByItsOwnerOnASynchronousFailureStartsTheRestSafely) {
    LogCapture capture;
    std::vector<std::string> trace;
    ActionCommand::Callback second;
    auto owner = std::make_shared<ParallelCommand>();
    owner->Add(Immediate(false, trace, "first"));
    // Kept by the test as well, so that the member's event can still be examined after the group
    // is gone.
    auto rest = Deferred(second, trace, "second");
    owner->Add(rest);
    std::vector<bool> results;
    owner->Completed.Add([&](ICommand&, bool result) {
        results.push_back(result);
        // Drops the test's own reference while Execute is still on the stack. The group has to
        // stay alive until that call returns, since the second member is still to be started.
        owner.reset();
    }).Release();
    // A plain pointer, because a second shared pointer would keep the group alive and the release
    // inside the callback would no longer free it.
    ParallelCommand* raw = owner.get();
    raw->Execute();
    EXPECT_EQ(trace, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(results, (std::vector<bool>{false}));
    EXPECT_EQ(owner, nullptr);
    // The freed group is not called back.
    second(false);
    EXPECT_EQ(results, (std::vector<bool>{false}));
    EXPECT_TRUE(rest->Completed.Empty());
}

TEST(Commands, MacroCommandsFactoryMakesOnlyTheTwoKnownKinds) {
    LogCapture capture;
    MacroCommandsFactory factory;
    struct Case {
        int value;
        const char* expected;  // dotted class name, or null for none
    };
    const Case cases[] = {{0, "Movra.Core.Commands.SequenceCommand"},
                          {1, "Movra.Core.Commands.ParallelCommand"},
                          {2, nullptr},
                          {-1, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Values outside the two known ones, here 2 and -1, give a null pointer, so callers have
        // to check the result before using it.
        auto command = factory.Create(static_cast<MacroCommandType>(c.value));
        if (c.expected) {
            ASSERT_TRUE(command);
            EXPECT_EQ(command->FullName(), c.expected);
        } else {
            EXPECT_FALSE(command);
        }
    }
}

namespace CommandsTest {

// A waiter that completes with a fixed result inside Execute(), or when told.
class TestWaiter : public AbstractWaiter {
public:
    int order = 0;
    // When false, Execute leaves the waiter open until the test calls Finish.
    bool completeInExecute = true;
    bool result = false;
    int executed = 0;
    int Order() const override { return order; }
    void Finish(bool value) { Complete(value); }

protected:
    // Protected, so the tests start a waiter through the command that GetWaiter returns, as a
    // group would.
    void Execute() override {
        ++executed;
        if (completeInExecute) Complete(result);
    }
};

// The loop has to exist before a waiter is started, because its result is picked up by a routine
// that runs with the frames.
struct WaiterFixture : ::testing::Test, TestSupport::FrameSteps {
    Engine::FrameLoop loop{std::make_unique<Engine::SimulatedClock>(60.0)};
};

}  // namespace CommandsTest

TEST_F(WaiterFixture, CompleteInsideExecuteReportsOnTheNextFrame) {
    TestWaiter waiter;
    waiter.result = false;
    auto command = waiter.GetWaiter();
    Reports reports(*command);
    command->Execute();
    EXPECT_EQ(waiter.executed, 1);
    // The waiter has its result already, but the command passes it on only when the next frame
    // runs the check.
    EXPECT_TRUE(reports.results.empty());
    Frames(1);
    EXPECT_EQ(reports.results, (std::vector<bool>{false}));
    // Further frames bring no second report, so the check ends once it has delivered the result.
    Frames(3);
    EXPECT_EQ(reports.results.size(), 1u);
}

TEST_F(WaiterFixture, LaterCompleteFinishesASequenceOfWaitersOneFrameAfter) {
    // Declared before the sequence and therefore destroyed after it, so the waiters outlast the
    // group that uses their commands.
    TestWaiter first, second;
    first.completeInExecute = false;
    second.result = true;
    auto sequence = std::make_shared<SequenceCommand>();
    sequence->Add(first.GetWaiter());
    sequence->Add(second.GetWaiter());
    Reports reports(*sequence);
    sequence->Execute();

    Frames(5);
    EXPECT_EQ(second.executed, 0);  // the first never completed yet
    first.Finish(true);
    Frames(1);
    // The same frame that reports the first waiter also starts the second. That one completes
    // inside its Execute, yet its report needs another frame, so the sequence ends two frames
    // after Finish.
    EXPECT_EQ(second.executed, 1);
    EXPECT_TRUE(reports.results.empty());
    Frames(1);
    EXPECT_EQ(reports.results, (std::vector<bool>{true}));
}

TEST_F(WaiterFixture, WaiterDestroyedWhileWaitingStopsItsCheck) {
    // Held outside the block, so the command outlives the waiter it came from.
    std::shared_ptr<AbstractCommand> command;
    {
        TestWaiter waiter;
        waiter.completeInExecute = false;
        command = waiter.GetWaiter();
        command->Execute();
    }
    Frames(3);  // the check routine is gone with its waiter
    EXPECT_FALSE(command->IsCompleted());
    // A routine left behind would go on checking a waiter that has been destroyed.
    EXPECT_EQ(Engine::Routines().Count(), 0u);
}
