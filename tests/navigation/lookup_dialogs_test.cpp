// The Lookup Definition dialog (F5) and the default-expression dialog, driven
// as the user drives them: keys, typing, ticking, OK and Cancel.
#include "navigation/lookup_dialogs.h"

#include "dialog_driving.h"
#include "lookup_fixture.h"
#include "search/dialog_controls.h"
#include "views/commands.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <string>

namespace q32::test {
namespace {

// Scripts each dialog before it opens: a prompter.dialog callback queued ahead of a key press or
// command handles the next dialog shown and hands back d.result() after its click.
class LookupDialogs : public LookupFixture {
protected:
    // Where the active view's caret stands, as its line (1-based).
    long caretLine() const {
        const Editor* e = active()->editor();
        return e->lineFromPosition(e->currentPos()) + 1;
    }
    // Copies the combo's item texts in order, so the offered completions can be compared as one
    // QStringList.
    static QStringList listed(QComboBox* combo) {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        return items;
    }
    // What the next Lookup dialog shows: its phrase and its two boxes.
    struct Shown {
        QString phrase;
        // These defaults stand until the callback fills all three from the dialog's controls.
        bool prototype = true;
        bool autoComplete = false;
    };
    // The callback reads the phrase and both boxes, then cancels without typing or ticking; it
    // must be queued before F5, which shows the dialog.
    Shown peekLookupDialog() {
        Shown shown;
        prompter.dialog([&shown](QDialog& d) {
            shown.phrase = control<QComboBox>(d, IdLookupPhrase)->currentText();
            shown.prototype = control<QCheckBox>(d, IdFindPrototype)->isChecked();
            shown.autoComplete = control<QCheckBox>(d, IdLookupAutoComplete)->isChecked();
            click(d, IdCancelButton);
            return d.result();
        });
        press(Qt::Key_F5);
        return shown;
    }
};

const char* const kHeader = "int area(int w, int h);\n";
const char* const kSource =
    "#include \"shapes.h\"\n\nint area(int w, int h)\n{\n    return w * h;\n}\n";
// Calls area, defined in kSource, and volume, which no file defines.
const char* const kUser = "int main(void)\n{\n    return area(2, 3) + volume(1);\n}\n";

TEST_F(LookupDialogs, F4ThenF5ShowsTheWordAndOkLooksUpDefinitionOrPrototype) {
    open(makeFile("shapes.h", kHeader));
    open(makeFile("shapes.c", kSource));
    ViewWindow* user = open(makeFile("main.c", kUser));
    user->editor()->gotoPos(static_cast<long>(std::string(kUser).find("area")) + 1);
    // Plain F4 looks for the definition, passing over the prototype in shapes.h, and opens a copy
    // of shapes.c.
    press(Qt::Key_F4);
    ASSERT_NE(active(), user);
    EXPECT_EQ(caretLine(), 3) << "the definition in shapes.c";
    press(Qt::Key_Escape);
    ASSERT_EQ(active(), user);

    // The dialog opens with the word; the prototype box is ticked and OK.
    const int before = liveViews();
    prompter.dialog([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Lookup Definition");
        EXPECT_EQ(control<QComboBox>(d, IdLookupPhrase)->currentText(), "area");
        // The box starts unticked after a plain F4; the callback ticks it so that OK asks for the
        // prototype.
        EXPECT_FALSE(control<QCheckBox>(d, IdFindPrototype)->isChecked());
        EXPECT_EQ(control<QCheckBox>(d, IdFindPrototype)->text(), "Find &prototype");
        setChecked(d, IdFindPrototype, true);
        click(d, IdDefaultButton);
        return d.result();
    });
    press(Qt::Key_F5);
    // exhausted shows the queued callback was used, so the dialog did open on F5.
    EXPECT_TRUE(prompter.exhausted());
    EXPECT_EQ(liveViews(), before + 1);
    ASSERT_NE(active()->record(), nullptr);
    EXPECT_EQ(active()->record()->path, pathIn("shapes.h")) << "the prototype, not the definition";
    // A lookup's copy is captioned with the word in angle brackets and the full path of its file.
    EXPECT_EQ(active()->caption(), "<area>, in " + pathIn("shapes.h"));
    EXPECT_EQ(lookupRecord.prototypeMode, 1);

    // The next opening has the box unticked again; a typed phrase, OK, and a
    // definition this time.
    press(Qt::Key_Escape);
    EXPECT_FALSE(peekLookupDialog().prototype);
    prompter.dialog([](QDialog& d) {
        d.show();
        QLineEdit* edit = control<QComboBox>(d, IdLookupPhrase)->lineEdit();
        edit->selectAll();
        QTest::keyClicks(edit, "main");
        QTest::keyClick(edit, Qt::Key_Return); // Enter presses the default button
        return d.result();
    });
    press(Qt::Key_F5);
    // selectAll before typing makes main replace area rather than extend it.
    EXPECT_EQ(std::string(lookupRecord.word), "main");
    EXPECT_EQ(active()->record()->path, pathIn("main.c"));
    // main is defined on the first line of main.c, where the copy's caret lands.
    EXPECT_EQ(caretLine(), 1);
}

TEST_F(LookupDialogs, CancelStoresNothingAndNotFoundComesAfterTheDialog) {
    ViewWindow* user = open(makeFile("main.c", kUser));
    // Seeded so that after Cancel the record can be seen to still hold area.
    lookupRecord.setWord("area");

    // Cancel stores nothing, whatever was typed.
    prompter.dialog([](QDialog& d) {
        auto* combo = control<QComboBox>(d, IdLookupPhrase);
        combo->setEditText("volume");
        click(d, IdCancelButton);
        return d.result();
    });
    press(Qt::Key_F5);
    EXPECT_EQ(std::string(lookupRecord.word), "area");
    EXPECT_EQ(active(), user);
    EXPECT_TRUE(prompter.boxes().empty());

    // A phrase defined nowhere: told in the status bar, after the dialog
    // has gone.
    prompter.dialog([](QDialog& d) {
        control<QComboBox>(d, IdLookupPhrase)->setEditText("volume");
        click(d, IdDefaultButton);
        return d.result();
    });
    press(Qt::Key_F5);
    EXPECT_TRUE(prompter.boxes().empty());
    EXPECT_EQ(frame->statusText(1), "No definition of volume");
    EXPECT_EQ(std::string(lookupRecord.word), "volume");
    EXPECT_EQ(active(), user);
    // The miss opened no copy: main.c's view is still the only one.
    EXPECT_EQ(liveViews(), 1);
}

TEST_F(LookupDialogs, LongPhrasesAreCutOnACharacterBoundary) {
    open(makeFile("main.c", kUser));
    struct Case {
        const char* name;
        QString typed;
        std::size_t expectedBytes;
    };
    const Case cases[] = {
        // The field takes 245 characters of 300.
        {"ASCII", QString(300, QLatin1Char('w')), 245},
        // 245 two-byte characters are 490 bytes; the record keeps the 126
        // whole ones that fit in 253 bytes.
        {"two-byte", QString(245, QChar(0x00e9)), 252},
        // Three-byte characters: 84 whole ones.
        {"three-byte", QString(245, QChar(0x20ac)), 252},
    };
    // Worked cut: 126 two-byte characters take 252 bytes and a 127th would need 254; 84 three-byte
    // ones take 252 and an 85th would need 255, past 253.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.dialog([&c](QDialog& d) {
            QLineEdit* edit = control<QComboBox>(d, IdLookupPhrase)->lineEdit();
            edit->clear();
            edit->insert(c.typed); // as pasted
            click(d, IdDefaultButton);
            return d.result();
        });
        press(Qt::Key_F5);
        const std::string word = lookupRecord.word;
        EXPECT_EQ(word.size(), c.expectedBytes);
        // Decoding and re-encoding gives back the same bytes only when no character was split at
        // the cut.
        EXPECT_TRUE(QString::fromUtf8(word.c_str()).toUtf8() == QByteArray(word.c_str()))
            << "whole characters only";
        // The record's last byte stays the terminator, even for the longest phrase.
        EXPECT_EQ(lookupRecord.word[kLookupWordSize - 1], '\0');
    }
}

TEST_F(LookupDialogs, TypingCompletesFromEveryOpenDocumentAndKeepsTheBoxState) {
    open(makeFile("one.c", "int counter_one;\n"));
    open(makeFile("two.py", "counter_two = 1\n"));
    ViewWindow* user = open(makeFile("main.c", "int main(void) { return 0; }\n"));
    EXPECT_EQ(active(), user);

    prompter.dialog([](QDialog& d) {
        d.show();
        EXPECT_TRUE(control<QCheckBox>(d, IdLookupAutoComplete)->isChecked()) << "ticked at first";
        auto* combo = control<QComboBox>(d, IdLookupPhrase);
        QLineEdit* edit = combo->lineEdit();
        edit->selectAll();
        QTest::keyClicks(edit, "count");
        EXPECT_EQ(listed(combo), (QStringList{"counter_one", "counter_two"}))
            << "words of the files that are not active too";
        // Completion lists candidates without writing one into the edit, which still holds exactly
        // the typed text.
        EXPECT_EQ(edit->text(), "count");
        // Unticking alone keeps nothing; cancelling without typing.
        setChecked(d, IdLookupAutoComplete, false);
        click(d, IdCancelButton);
        return d.result();
    });
    press(Qt::Key_F5);
    EXPECT_EQ(lookupRecord.autoCompletePhrase, 1);
    EXPECT_TRUE(peekLookupDialog().autoComplete) << "ticked again at the next opening";

    // Unticked and typed: kept, and nothing offered.
    prompter.dialog([](QDialog& d) {
        d.show();
        setChecked(d, IdLookupAutoComplete, false);
        auto* combo = control<QComboBox>(d, IdLookupPhrase);
        combo->lineEdit()->selectAll();
        QTest::keyClicks(combo->lineEdit(), "count");
        // With the box unticked, typing fills no list.
        EXPECT_EQ(combo->count(), 0);
        click(d, IdCancelButton);
        return d.result();
    });
    press(Qt::Key_F5);
    // Typing before Cancel made the unticked state stick, stored as 0.
    EXPECT_EQ(lookupRecord.autoCompletePhrase, 0);
    const Shown shown = peekLookupDialog();
    EXPECT_FALSE(shown.autoComplete);
    EXPECT_EQ(shown.phrase, "") << "Cancel kept no phrase";
}

TEST_F(LookupDialogs, DefaultExpressionIsKeptByteForByteAndUnchecked) {
    open(makeFile("main.c", kUser));
    // Queues a callback that selects the field, inserts typed over it and presses OK, then opens
    // the dialog through its menu command.
    auto setExpression = [this](const QString& typed) {
        prompter.dialog([typed](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), "Change Default Lookup Regular Expression");
            auto* edit = control<QLineEdit>(d, IdDefaultExpression);
            edit->selectAll();
            edit->insert(typed); // as typed or pasted: the test keys know ASCII only
            click(d, IdDefaultButton);
            return d.result();
        });
        frame->command(CmdSetDefaultRegexp);
    };
    // OK on the field as shown: the stored value survives only if the dialog showed it unchanged.
    auto okUnchanged = [this] {
        prompter.dialog([](QDialog& d) {
            click(d, IdDefaultButton);
            return d.result();
        });
        frame->command(CmdSetDefaultRegexp);
    };

    // The start-up template; %WORD% takes the looked-up word.
    EXPECT_STREQ(lookupRecord.defaultExpression, "^.*%WORD%.*$");
    okUnchanged();
    EXPECT_STREQ(lookupRecord.defaultExpression, "^.*%WORD%.*$");

    // Non-ASCII, shown and read back in the same form.
    const std::string unusual = "^(?:größe|\xe2\x82\xac|\xf0\x9f\x98\x80).*%WORD%";
    // The record must hold the very UTF-8 bytes the QString was made from.
    setExpression(QString::fromUtf8(unusual.c_str()));
    EXPECT_EQ(std::string(lookupRecord.defaultExpression), unusual);
    okUnchanged();
    EXPECT_EQ(std::string(lookupRecord.defaultExpression), unusual);

    // Not a valid expression, and empty: stored as typed; Cancel keeps them.
    setExpression("([unclosed");
    EXPECT_STREQ(lookupRecord.defaultExpression, "([unclosed");
    prompter.dialog([](QDialog& d) {
        control<QLineEdit>(d, IdDefaultExpression)->setText("changed");
        click(d, IdCancelButton);
        return d.result();
    });
    frame->command(CmdSetDefaultRegexp);
    EXPECT_STREQ(lookupRecord.defaultExpression, "([unclosed");
    prompter.dialog([](QDialog& d) {
        control<QLineEdit>(d, IdDefaultExpression)->clear();
        click(d, IdDefaultButton);
        return d.result();
    });
    frame->command(CmdSetDefaultRegexp);
    // An empty field is stored as given, not refused.
    EXPECT_STREQ(lookupRecord.defaultExpression, "");
    // Every queued callback ran, and neither the invalid nor the empty expression raised a box.
    EXPECT_TRUE(prompter.exhausted());
    EXPECT_TRUE(prompter.boxes().empty());
}

TEST_F(LookupDialogs, DefaultExpressionDecidesWhatASqlLookupAccepts) {
    const std::string sql = "select * from orders;\n"
                            "-- orders keeps one row per order\n"
                            "insert into orders values (1);\n"
                            "create table orders (id int);\n"
                            "CREATE INDEX orders_id ON orders (id);\n";
    ViewWindow* view = open(makeFile("shop.sql", sql));
    view->editor()->gotoPos(static_cast<long>(sql.find("orders")) + 1);
    // With the start-up expression, the first whole-word occurrence.
    press(Qt::Key_F4);
    EXPECT_EQ(caretLine(), 1);
    // escapeBack first closes a list of definitions if one is shown, then Esc returns to view.
    escapeBack(view);

    prompter.dialog([](QDialog& d) {
        auto* edit = control<QLineEdit>(d, IdDefaultExpression);
        edit->selectAll();
        // With %WORD% as orders, only lines starting with CREATE and holding the word are
        // accepted.
        QTest::keyClicks(edit, "^CREATE.*%WORD%");
        click(d, IdDefaultButton);
        return d.result();
    });
    frame->command(CmdSetDefaultRegexp);
    press(Qt::Key_F4);
    EXPECT_EQ(caretLine(), 4) << "a line that begins with CREATE, in any case";
    EXPECT_EQ(active()->editor()->currentPos(), static_cast<long>(sql.find("orders (id int)")));
    escapeBack(view);

    // An expression that is not valid finds nothing, with the usual notice
    // and no other.
    prompter.dialog([](QDialog& d) {
        // The unclosed bracket keeps the template from compiling, so every line is refused.
        control<QLineEdit>(d, IdDefaultExpression)->setText("([%WORD%");
        click(d, IdDefaultButton);
        return d.result();
    });
    frame->command(CmdSetDefaultRegexp);
    prompter.clearRecord();
    press(Qt::Key_F4);
    EXPECT_TRUE(prompter.boxes().empty());
    // An invalid template gives the same status-bar miss as any word defined nowhere.
    EXPECT_EQ(frame->statusText(1), "No definition of orders");
    EXPECT_EQ(active(), view);
}

} // namespace
} // namespace q32::test
