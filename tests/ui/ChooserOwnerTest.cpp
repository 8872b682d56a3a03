#include "ui/ChooserOwner.h"

#include "tests/support/FrameworkRestart.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ShownChoosers.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace
{
std::unique_ptr<juce::FileChooser> aChooser()
{
    return std::make_unique<juce::FileChooser> ("Pick", juce::File(), "*", true);
}

struct LateAnswer
{
    const char* what;
    std::function<void (std::unique_ptr<ChooserOwner>&)> before; // what happens before the answer
    int answersPassedOn;
};

void PrintTo (const LateAnswer& row, std::ostream* os) { *os << row.what; }

class ChooserOwnerAnswers : public ::testing::TestWithParam<LateAnswer>
{
};

// A launcher that keeps the completion, as a test's does, can answer whenever it likes: an
// answer reaches its caller only while the chooser is still held by a live owner.
TEST_P (ChooserOwnerAnswers, AnAnswerIsPassedOnOnlyWhileTheOwnerHoldsTheChooser)
{
    const auto& row = GetParam();
    auto owner = std::make_unique<ChooserOwner>();

    std::function<void (const juce::File&)> answer;
    std::vector<juce::File> passedOn;
    const juce::File chosen ("/tmp/chosen.kq");

    owner->launch (aChooser(), juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                   [&passedOn] (const juce::File& file) { passedOn.push_back (file); },
                   [&answer] (juce::FileChooser&, int, std::function<void (const juce::File&)> onResult) { answer = std::move (onResult); });
    ASSERT_TRUE (answer != nullptr);
    EXPECT_TRUE (passedOn.empty()) << "nothing is answered before the launcher answers";

    row.before (owner);
    answer (chosen);
    answer (chosen);

    ASSERT_EQ ((int) passedOn.size(), row.answersPassedOn);
    for (const auto& file : passedOn)
        EXPECT_EQ (file, chosen);
}

INSTANTIATE_TEST_SUITE_P (
    Answers, ChooserOwnerAnswers,
    ::testing::Values (
        LateAnswer { "owner still there", [] (std::unique_ptr<ChooserOwner>&) {}, 2 },
        LateAnswer { "owner gone", [] (std::unique_ptr<ChooserOwner>& owner) { owner.reset(); }, 0 },
        LateAnswer { "choosers closed", [] (std::unique_ptr<ChooserOwner>& owner) { owner->closeAll(); }, 0 },
        LateAnswer { "another chooser launched meanwhile",
                     [] (std::unique_ptr<ChooserOwner>& owner)
                     { owner->launch (aChooser(), juce::FileBrowserComponent::openMode, {}, [] (auto&, int, auto) {}); },
                     2 }),
    [] (const ::testing::TestParamInfo<LateAnswer>& row)
    {
        return juce::String (row.param.what).replaceCharacter (' ', '_').toStdString();
    });

// The framework's own dialog: shown while its owner holds it, gone from the screen with its
// owner, and its completion never runs afterwards.
TEST (ChooserOwner, TheFrameworksDialogLeavesWithItsOwnerUnanswered)
{
    const auto before = shownChooserDialogs();
    int answers = 0;
    {
        ChooserOwner owner;
        owner.launch (aChooser(), juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                      [&answers] (const juce::File&) { ++answers; });
        owner.launch (aChooser(), juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                      [&answers] (const juce::File&) { ++answers; });
        EXPECT_EQ (shownChooserDialogs(), before + 2);
    }
    EXPECT_EQ (shownChooserDialogs(), before);
    pumpMessages (100);
    EXPECT_EQ (answers, 0);
}

// A chooser opened after its window has gone has no window to close with: it stays open until
// the framework ends, whose shutdown closes it without ending the process, and never answers.
TEST (ChooserOwner, AChooserWithoutAWindowClosesAtTheFrameworksEnd)
{
    int answers = 0;
    for (int start = 1; start <= 2; ++start)
    {
        SCOPED_TRACE ("framework start " + std::to_string (start));
        const auto before = shownChooserDialogs();
        launchWithoutWindow (aChooser(), juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                             [&answers] (const juce::File&) { ++answers; });
        EXPECT_EQ (shownChooserDialogs(), before + 1);

        framework_restart::restart();
        EXPECT_EQ (shownChooserDialogs(), 0);
    }
    pumpMessages (50);
    EXPECT_EQ (answers, 0);
}
} // namespace
