#include "ui/ChooserOwner.h"

#include <algorithm>
#include <utility>

ChooserOwner::ChooserOwner() = default;

ChooserOwner::~ChooserOwner()
{
    closeAll();
}

void ChooserOwner::launch (std::unique_ptr<juce::FileChooser> chooser, int flags,
                           std::function<void (const juce::File&)> onResult, const FileChooserLauncher& launcher)
{
    if (chooser == nullptr)
        return;

    held.erase (std::remove_if (held.begin(), held.end(), [] (const Held& h) { return h.answered; }), held.end());
    const auto serial = ++launches;
    held.push_back ({ std::move (chooser), serial, false });
    auto& shown = *held.back().chooser;

    auto answer = [owner = juce::WeakReference<ChooserOwner> (this), serial,
                   onResult = std::move (onResult)] (const juce::File& chosen)
    {
        // Taken before the completion runs, which may close the window and this owner with it.
        auto* self = owner.get();
        if (self == nullptr || ! self->takeAnswer (serial))
            return;

        if (onResult)
            onResult (chosen);
    };

    if (launcher)
    {
        launcher (shown, flags, std::move (answer));
        return;
    }

    shown.launchAsync (flags, [answer = std::move (answer)] (const juce::FileChooser& finished)
    {
        answer (finished.getResult());
    });
}

bool ChooserOwner::takeAnswer (uint64_t serial)
{
    // A chooser closed meanwhile has nothing more to say.
    for (auto& h : held)
        if (h.serial == serial)
        {
            h.answered = true;
            return true;
        }

    return false;
}

void ChooserOwner::closeAll()
{
    // Taken out first: destroying a dialog may run code that looks at this owner again.
    auto closing = std::move (held);
    held.clear();
    closing.clear();
}

//==============================================================================
namespace
{
// One chooser whose window has gone. The framework's shutdown deletes such objects newest first;
// made once its dialog is showing, after everything the framework made to show it (the modal
// manager, the desktop, the display connection), this one closes its dialog while they still
// stand. Left to them, the modal manager would delete the dialog as if it owned it.
class WindowlessChooser : public juce::DeletedAtShutdown
{
public:
    explicit WindowlessChooser (std::unique_ptr<juce::FileChooser> shown) : chooser (std::move (shown)) {}

private:
    std::unique_ptr<juce::FileChooser> chooser;
};
} // namespace

void launchWithoutWindow (std::unique_ptr<juce::FileChooser> chooser, int flags,
                          std::function<void (const juce::File&)> onResult)
{
    if (chooser == nullptr)
        return;

    // The completion runs only while the chooser, and so its holder, exists: it lets both go.
    auto holder = std::make_shared<WindowlessChooser*> (nullptr);
    chooser->launchAsync (flags, [holder, onResult = std::move (onResult)] (const juce::FileChooser& finished)
    {
        const auto chosen = finished.getResult();
        delete std::exchange (*holder, nullptr);

        if (onResult)
            onResult (chosen);
    });

    *holder = new WindowlessChooser (std::move (chooser));
}
