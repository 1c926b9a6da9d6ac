// Random clicks, drags, keys, tool and slide changes on the editor with an open show: nothing
// fails, and afterwards the show saves, reopens and equals what was in memory. The seed and the
// number of steps come from TAVREL_EDITOR_SEED and TAVREL_EDITOR_STEPS (a short run by default;
// longer runs are for the benchmark folder's driver).
#include "show_files.h"
#include "slide_editor_fixture.h"

#include "app/effects/file/showfile_actions.h"
#include "core/storage/storage.h"
#include "support/widget_lookup.h"

#include <QApplication>
#include <QTest>

#include <cstdlib>
#include <random>

namespace tavrel::testing {
namespace {

namespace fs = std::filesystem;

// Drives the slide editor with pseudo-random input and then checks that saving and reopening lose
// nothing. The test opens a generated show, and randomStep picks one kind of input per turn from a
// single generator, so the seed selects the sequence of draws. After the last step an open text is
// closed, the slides are copied from the store, the show is saved under a second name and opened
// again, and the copy is compared with the store. A variable that is set but holds no number reads
// as 0; the fallback applies just when it is unset.
unsigned environmentNumber(const char *name, unsigned fallback)
{
    const char *text = std::getenv(name);
    return text ? static_cast<unsigned>(std::strtoul(text, nullptr, 10)) : fallback;
}

class SlideEditorRandomInputTest : public SlideEditorTest
{
protected:
    // Draws a point in slide units up to 20 beyond the slide's edges, so some input lands outside
    // the slide, then converts it to canvas pixels.
    QPoint randomPoint(std::mt19937 &random)
    {
        std::uniform_real_distribution<double> x(-20, viewModel().slideWidth + 20.0);
        std::uniform_real_distribution<double> y(-20, viewModel().slideHeight + 20.0);
        return toCanvas(QPointF(x(random), y(random)));
    }

    void randomStep(std::mt19937 &random)
    {
        static const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {
            {Qt::Key_Delete, Qt::NoModifier}, {Qt::Key_Backspace, Qt::NoModifier},
            {Qt::Key_Escape, Qt::NoModifier}, {Qt::Key_Z, Qt::ControlModifier},
            {Qt::Key_Y, Qt::ControlModifier}, {Qt::Key_A, Qt::ControlModifier},
            {Qt::Key_G, Qt::ControlModifier}, {Qt::Key_U, Qt::ControlModifier},
            {Qt::Key_X, Qt::NoModifier},      {Qt::Key_Return, Qt::NoModifier},
        };
        static const SlideEditorTool tools[] = {
            SlideEditorTool::pointer, SlideEditorTool::text, SlideEditorTool::circle,
            SlideEditorTool::square,  SlideEditorTool::trio, SlideEditorTool::container,
            SlideEditorTool::image};
        // Nine equally likely values: clicks and keys own two each and so come up twice as often
        // as a drag, a double click, or a tool, slide or zoom change.
        switch (std::uniform_int_distribution<int>(0, 8)(random)) {
        case 0:
        case 1:
            QTest::mouseClick(canvas(), Qt::LeftButton, {}, randomPoint(random));
            break;
        case 2:
            drag(canvas(), randomPoint(random), randomPoint(random), 6);
            break;
        case 3:
            doubleClick(canvas(), randomPoint(random));
            break;
        case 4:
        case 5: {
            const auto &[key, modifiers] =
                keys[std::uniform_int_distribution<std::size_t>(0, std::size(keys) - 1)(random)];
            // The key goes to whatever holds the focus, which may be a text being edited; with no
            // focus the step sends nothing.
            if (QWidget *focus = QApplication::focusWidget())
                QTest::keyClick(focus, key, modifiers);
            break;
        }
        case 6: {
            const SlideEditorTool tool =
                tools[std::uniform_int_distribution<std::size_t>(0, std::size(tools) - 1)(random)];
            // The image tool's panel opens only over a selected slide; no answer is queued, as
            // one left over would answer the next panel. An unanswered panel is cancelled.
            chooseTool(tool, {true, true, true});
            break;
        }
        case 7: {
            const auto &slides = state().slidesState->slides;
            // An empty show must take this branch, since slides.size() - 1 below would wrap
            // around. Otherwise one draw in five adds a slide.
            if (slides.empty() || std::uniform_int_distribution<int>(0, 4)(random) == 0) {
                viewModel().toolbarViewModel.onAddSlide();
            } else {
                const std::size_t i =
                    std::uniform_int_distribution<std::size_t>(0, slides.size() - 1)(random);
                viewModel().onSlideSelected(slides.keyAt(i));
            }
            break;
        }
        case 8:
            if (std::uniform_int_distribution<int>(0, 1)(random) == 0)
                viewModel().toolbarViewModel.onZoomIn();
            else
                viewModel().toolbarViewModel.onZoomOut();
            break;
        }
        // Lets queued work finish before the next step, so that its effects fall under the step
        // that caused it.
        drainEvents();
    }
};

TEST_F(SlideEditorRandomInputTest, RandomInputLeavesAShowThatSavesAndReopensAsItWas)
{
    const fs::path opened = folder() / "Random.tavrel";
    writeShowFile(opened, ShowFileContents{.slides = 3});
    openThroughTheWindow(opened);
    openEditor();

    const unsigned seed = environmentNumber("TAVREL_EDITOR_SEED", 15);
    const unsigned steps = environmentNumber("TAVREL_EDITOR_STEPS", 150);
    // Adds the seed to failure messages so that a failing run can be repeated.
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    for (unsigned i = 0; i < steps; ++i) {
        randomStep(random);
        ASSERT_TRUE(editor() && canvas()) << "the editor went away at step " << i;
    }
    // An open text is stored as it closes.
    if (editorState().openElementId.isNotEmpty())
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    drainEvents();
    // A copy, not a reference: opening the saved file below replaces the slides in the store.
    const SlideMap inMemory = state().slidesState->slides;

    const fs::path saved = folder() / "Saved.tavrel";
    // The answer must be waiting before the save asks for a path.
    m_panels.queueSavePath(saved.string());
    store().dispatch(saveShowfileAsAction());
    // The new path alone is not enough; the waiting message must be gone too before the file is
    // opened again.
    ASSERT_TRUE(eventuallyAdvancing([&] {
        return state().fileState->currentFilePath == saved.string() && waitingMessage().isEmpty();
    }));
    dismissNotices();
    openThroughTheWindow(saved);

    const SlideMap &reopened = state().slidesState->slides;
    // Equal sizes plus a match for each key in memory rule out extra slides as well as lost ones.
    ASSERT_EQ(reopened.size(), inMemory.size());
    for (const auto &entry : inMemory) {
        const SlideModel *slide = reopened.find(entry.key);
        ASSERT_TRUE(slide) << entry.key;
        EXPECT_EQ(*slide, *entry.value) << entry.key;
    }
}

} // namespace
} // namespace tavrel::testing
