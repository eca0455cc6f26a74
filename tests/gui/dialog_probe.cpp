// The installer's window with a scripted run in place of the real one, for the GUI tests:
// dialog_probe CONTROL_FOLDER SCRIPT
// SCRIPT is a comma-separated list the stand-in worker carries out after the button press:
//   step=N progress=N fail=N done   post that message to the dialog
//   wait                            wait until CONTROL_FOLDER\go exists, then delete it
//   sysclose                        post the system close command, as the taskbar does
//   busy                            keep writing the install log until the process ends
// and, before the worker starts, "box" in the script shows the folder-error box from the
// preparation. The probe leaves files in CONTROL_FOLDER: prepared (one line per preparation),
// opened (the open button), exited (the window closed and the teardown ran; holds the state).
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/install_messages.h"
#include "app/ui_resources.h"
#include "install/install_log.h"
#include "ui/norvantis_wnd.h"

namespace {

std::vector<std::string> Split(const std::string& script) {
    std::vector<std::string> tokens;
    std::stringstream stream(script);
    std::string token;
    while (std::getline(stream, token, ',')) tokens.push_back(token);
    return tokens;
}

void Touch(const std::string& path, const std::string& text, const char* mode = "wb") {
    if (FILE* file = fopen(path.c_str(), mode)) {
        fputs(text.c_str(), file);
        fclose(file);
    }
}

void RunScript(std::vector<std::string> tokens, std::string control) {
    for (const std::string& token : tokens) {
        const size_t equals = token.find('=');
        const std::string name = token.substr(0, equals);
        const LPARAM value = equals == std::string::npos ? 0 : std::stol(token.substr(equals + 1));
        if (name == "step") PostMessageW(g_hDialogWnd, WM_INSTALL_STEP, 0, value);
        if (name == "progress") PostMessageW(g_hDialogWnd, WM_INSTALL_PROGRESS, 0, value);
        if (name == "fail") PostMessageW(g_hDialogWnd, WM_INSTALL_FAILED, 0, value);
        if (name == "done") PostMessageW(g_hDialogWnd, WM_INSTALL_DONE, 0, 0);
        if (name == "sysclose") PostMessageW(g_hDialogWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        if (name == "wait") {
            const std::string go = control + "\\go";
            while (GetFileAttributesA(go.c_str()) == INVALID_FILE_ATTRIBUTES) Sleep(20);
            DeleteFileA(go.c_str());
        }
        if (name == "busy") {
            for (;;) {
                WriteInstallLog("busy worker line");
                Sleep(5);
            }
        }
    }
}

class ProbeDlg : public TNorvantisWnd {
public:
    ProbeDlg(std::string control, std::string script) : control_(std::move(control)), tokens_(Split(script)) {}

private:
    void SetUpClient() override {}
    void PrepareRun() override {
        Touch(control_ + "\\prepared", "prepared\n", "ab");
        InstallLogFile = fopen((control_ + "\\install.log").c_str(), "wb");
        for (const std::string& token : tokens_) {
            if (token == "box") g_showFolderError((control_ + "\\unwritable\\").c_str());
        }
    }
    bool StartWorker() override {
        std::thread(RunScript, tokens_, control_).detach();
        return true;
    }
    void OpenTerminal() override { Touch(control_ + "\\opened", "opened\n"); }

    std::string control_;
    std::vector<std::string> tokens_;
};

std::string Narrow(const wchar_t* text) {
    char buffer[1024] = {};
    WideCharToMultiByte(CP_ACP, 0, text, -1, buffer, sizeof buffer, nullptr, nullptr);
    return buffer;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argc < 3) return 2;
    const std::string control = Narrow(argv[1]);
    const std::string script = Narrow(argv[2]);
    LocalFree(argv);

    InitUiResources();
    {
        ProbeDlg dialog(control, script);
        RunUntilClosed(dialog);
        Touch(control + "\\exited", std::to_string(dialog.state) + "\n");
    }
    return 0;
}
