// Save-as through the real save panel: what the panel asks about is the file the action writes.
#include "app/effects/file/showfile_actions.h"
#include "app/services/qt_file_panels.h"
#include "showfile_test_support.h"
#include "support/wait_until.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace tavrel::testing {
namespace {

class SaveAsPanelTest : public ShowfileFlowTest
{
protected:
    void SetUp() override
    {
        m_window.resize(900, 700);
        m_window.show();
        m_panels.setParentWindow(&m_window);
        ShowfileFlowTest::SetUp();
        addSlideWithBox();
    }
    void extendServices(AppStoreServices &services) override { services.filePanels = &m_panels; }

    QFileDialog *openPanel()
    {
        QFileDialog *panel = nullptr;
        waitUntil([&] {
            panel = m_window.findChild<QFileDialog *>();
            return panel && panel->isVisible();
        });
        return panel;
    }

    // Types the name and confirms it; the panel's question about replacing a file, answered
    // with `answer`, or "" when it asked nothing. The question runs a loop of its own inside
    // the panel, so it is answered from a timer.
    static QString typeAndConfirm(QFileDialog &panel, const QString &name,
                                  QMessageBox::StandardButton answer)
    {
        auto *edit = panel.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (!edit)
            return "no name field";
        edit->clear();
        QTest::keyClicks(edit, name);
        QString asked;
        QTimer answering;
        answering.setInterval(10);
        QObject::connect(&answering, &QTimer::timeout, [&] {
            auto *box = panel.findChild<QMessageBox *>();
            if (!box || !box->isVisible() || !box->button(answer))
                return;
            asked = box->text();
            answering.stop();
            box->button(answer)->click();
        });
        answering.start();
        // What the panel's confirm button does (QFileDialog::accept is not public).
        QMetaObject::invokeMethod(&panel, "accept");
        return asked;
    }

    std::string showIdOf(const fs::path &file)
    {
        const ShowfileValidationResult validation = awaitFuture(storage().validateShowfile(file));
        return validation.manifest ? validation.manifest->showId : "not a show file";
    }

private:
    QWidget m_window;
    QtFilePanels m_panels;
};

TEST_F(SaveAsPanelTest, ANameTypedWithoutExtensionIsAskedAboutAsTheShowFileItWouldReplace)
{
    const fs::path gala = writeShowFile("Gala");
    auto saving = start(saveShowfileAs(store()));
    QPointer<QFileDialog> panel = openPanel();
    ASSERT_TRUE(panel);
    panel->setDirectory(QString::fromStdString(scratch().string()));

    const QString question = "Gala.tavrel already exists.\nDo you want to replace it?";
    EXPECT_EQ(typeAndConfirm(*panel, "Gala", QMessageBox::No), question);
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(saving->done);
    EXPECT_EQ(showIdOf(gala), "show-Gala");

    EXPECT_EQ(typeAndConfirm(*panel, "Gala", QMessageBox::Yes), question);
    ASSERT_TRUE(drive([&] { return saving->done; }));
    ASSERT_TRUE(saving->value.value_or(false));
    EXPECT_EQ(state().fileState->currentFilePath, gala.string());
    EXPECT_EQ(state().fileState->manifest.fileName, "Gala");
    EXPECT_EQ(showIdOf(gala), state().fileState->manifest.showId);
    EXPECT_NE(showIdOf(gala), "show-Gala");
    // The panel asked; the action asks nothing more.
    EXPECT_TRUE(window.dialogs.alerts.empty());
}

TEST_F(SaveAsPanelTest, ANewNameIsWrittenWithTheShowFileExtensionWithoutAQuestion)
{
    auto saving = start(saveShowfileAs(store()));
    QPointer<QFileDialog> panel = openPanel();
    ASSERT_TRUE(panel);
    panel->setDirectory(QString::fromStdString(scratch().string()));
    EXPECT_EQ(typeAndConfirm(*panel, "Spring Gala", QMessageBox::Yes), "");
    ASSERT_TRUE(drive([&] { return saving->done; }));
    ASSERT_TRUE(saving->value.value_or(false));
    EXPECT_EQ(state().fileState->currentFilePath, (scratch() / "Spring Gala.tavrel").string());
    EXPECT_FALSE(fs::exists(scratch() / "Spring Gala"));
}

} // namespace
} // namespace tavrel::testing
