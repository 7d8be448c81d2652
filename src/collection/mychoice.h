#pragma once

#include "platform/forms/window.h"

class QGroupBox;
class QLabel;

namespace platform {
class CommandButton;
class DirList;
class DriveList;
class FileList;
} // namespace platform

namespace collection {

// The folder chooser: the drive, folder and file lists the show takes its
// pictures from, and a panel listing the show's key commands. Loaded hidden
// on first use; the slide timer reads the scan's root from Dir1 and the scan
// lists each folder's files through File1.
class Mychoice : public platform::Window {
    Q_OBJECT

public:
    static constexpr const char kName[] = "mychoice";
    // The folder the lists open when the window loads.
    static constexpr const char kDefaultFolder[] = "C:\\Program files\\marlenby\\horses";

    Mychoice();

    platform::DriveList *Drive1;
    platform::DirList *Dir1;
    platform::FileList *File1;
    platform::CommandButton *cmdOk;
    QGroupBox *Frame1;
    QLabel *Label1;
    QLabel *Label2;
    QLabel *Label3;
    QLabel *Label4;
    QLabel *Label5;
    QLabel *Label6;
    QLabel *Label7;
    QLabel *Label8;
    QLabel *Label9;
    QLabel *Label10;
    QLabel *Label11;
    QLabel *Label12;
    QLabel *Label13;
    QLabel *Label14;
    QLabel *Label15;
    QLabel *Label16;
    QLabel *Label17;
    QLabel *Label18;
    QLabel *Label19;
    QLabel *Label20;

protected:
    void load() override;

private:
    void buildLegend();
    QLabel *legendLabel(const char *text, bool bold, double left, double top, double width);

    void Dir1_Change();
    void Drive1_Change();
    void cmdOk_Click();
};

} // namespace collection
