// Tests of the headless user interface, the standard error box and the
// desktop opener (run against a stand-in xdg-open on PATH).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "exporter/output/FileOpener.h"
#include "exporter/userinterface/ConsoleUserInterface.h"
#include "exporter/userinterface/ErrorBox.h"
#include "exporter/userinterface/testing/RecordingUserInterface.h"
#include "platform/error/Error.h"
#include "platform/files/Files.h"
#include "platform/files/testing/TemporaryFolder.h"
#include "platform/folders/testing/ScopedEnvironment.h"

namespace tessaly {
namespace {

TEST(exporter_UserInterface, WithoutADisplayBoxesGoToStandardErrorAndTakeTheirDefault) {
    std::ostringstream errors;
    ConsoleUserInterface ui("Tessaly Exporter 5.0", &errors);
    MessageBox question;
    question.title = "TSY AutoRun";
    question.text = "Overwrite existing file?";
    question.buttons = BoxButtons::OkCancel;
    EXPECT_EQ(ui.Show(question), BoxAnswer::Ok);
    question.defaultAnswer = BoxAnswer::Cancel;
    EXPECT_EQ(ui.Show(question), BoxAnswer::Cancel);
    MessageBox untitled;
    untitled.text = "No data to export!";
    untitled.buttons = BoxButtons::YesNo;
    EXPECT_EQ(ui.Show(untitled), BoxAnswer::Yes);
    EXPECT_EQ(errors.str(),
              "TSY AutoRun: Overwrite existing file?\nTSY AutoRun: Overwrite existing file?\n"
              "Tessaly Exporter 5.0: No data to export!\n");
    FileDialog dialog;
    dialog.fileName = "/home/ann/out.csv";
    EXPECT_EQ(ui.ChooseFile(dialog), "/home/ann/out.csv");
}

TEST(exporter_ErrorBox, TitleTextAndNumber) {
    RecordingUserInterface ui;
    try {
        throw quadrel::Error(0x800403E8, "quadrel", "QBConnect has not been called, or it failed");
    } catch (...) {
        ShowErrorBox(ui, "frmMain: Sub cmdRetrieveTxns_Click");
    }
    try {
        throw quadrel::Error(quadrel::platform_errors::kSubscriptOutOfRange, "x", "Subscript out of range");
    } catch (...) {
        ShowErrorBox(ui, "frmMain: Function GetCustomFields");
    }
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[0].title, "Error in frmMain: Sub cmdRetrieveTxns_Click");
    EXPECT_EQ(ui.boxes[0].text, "QBConnect has not been called, or it failed\n\n(Error #-2147220504)");
    EXPECT_EQ(ui.boxes[0].icon, BoxIcon::None);
    EXPECT_EQ(ui.boxes[0].buttons, BoxButtons::Ok);
    EXPECT_EQ(ui.boxes[1].text, "Subscript out of range\n\n(Error #9)");
}

TEST(exporter_FileOpener, StartsXdgOpenWithThePathAsItsOneArgument) {
    platform::TemporaryFolder folder;
    const auto bin = folder / "bin";
    platform::CreateFolders(bin);
    const auto script = bin / "xdg-open";
    platform::WriteFileAtomically(script, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$0.args\"\n");
    ::chmod(script.c_str(), 0755);
    platform::ScopedEnvironment env;
    env.Set("PATH", bin.string());

    // A name a shell would act on is handed over as it stands.
    const auto file = folder / "out; touch hacked $(id).csv";
    platform::WriteFileAtomically(file, "x");
    DesktopFileOpener opener;
    opener.Open(file);
    const auto args = bin / "xdg-open.args";
    for (int i = 0; i < 200 && !platform::FileExists(args); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(platform::FileExists(args));
    EXPECT_EQ(platform::ReadTextFile(args), "1\n" + file.string() + "\n");
    EXPECT_FALSE(platform::FileExists(folder / "hacked"));

    // Without xdg-open the message names the package that brings it.
    env.Set("PATH", (folder / "empty").string());
    try {
        opener.Open(file);
        ADD_FAILURE() << "opened without xdg-open";
    } catch (const quadrel::Error& error) {
        EXPECT_NE(error.Description().find("xdg-open could not be started"), std::string::npos) << error.Description();
        EXPECT_NE(error.Description().find("the package xdg-utils"), std::string::npos) << error.Description();
    }
}

}  // namespace
}  // namespace tessaly
