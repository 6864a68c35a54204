// What benchmarks of the whole program share: a shown frame holding one
// 50 MB C file, and a prompter that answers every question at once.
#pragma once

#include "real_corpus.h"

#include "app/frame_window.h"
#include "files/open_file.h"
#include "platform/editor.h"
#include "platform/prompter.h"
#include "views/document_record.h"
#include "views/view_window.h"

#include <QApplication>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace q32::bench {

// A shown, focused frame with a 50 MB file of real C opened by the
// program's own open, coloured to the end as after a while in the editor.
// Made once, left to the end of the process.
struct BigView {
    QTemporaryDir dir;
    std::unique_ptr<FrameWindow> frame;
    ViewWindow* view = nullptr;
    std::string path;
};

inline BigView& bigView() {
    static BigView* shared = [] {
        auto* b = new BigView;
        b->path = makeBigCFile(b->dir.path().toStdString(), 50u * 1024 * 1024);
        b->frame = std::make_unique<FrameWindow>();
        b->frame->resize(1000, 700);
        b->frame->show();
        b->frame->activateWindow();
        QApplication::processEvents();
        openFile(b->path, true);
        b->view = activeView();
        b->view->editor()->setFocus();
        QApplication::processEvents();
        while (b->view->editor()->colouringInBackground())
            QApplication::processEvents();
        return b;
    }();
    return *shared;
}

class SilentPrompter : public Prompter {
public:
    BoxAnswer message(const MessageBox&) override { return BoxAnswer::Ok; }
    std::optional<std::vector<std::string>> openFileNames(const FileDialog&) override {
        return std::nullopt;
    }
    std::optional<std::string> saveFileName(const FileDialog&) override { return std::nullopt; }
    int runDialog(QDialog&) override { return 0; }
};

} // namespace q32::bench
