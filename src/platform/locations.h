// The one registry of error locations: the step a RunError or a fatal report names ("Error line = NNNN",
// "STOP in line NNNN"). Every location of the program and its tools is here, each with its own number;
// the numbers are what the error screens have always shown, so an entry's number never changes.
// The first digits name the area, the last two or three the step in it. A new step takes a free number
// in its area's block (tests/platform/locations_test.cpp checks that no two entries share one).
#pragma once

namespace tlx::platform::Location {

// 1xxx: the state, the parameters and the shell.
inline constexpr int kParamsLoad = 1201;      // reading the parameter file \T\PARAM.T
inline constexpr int kModeSwitch = 1401;      // the shell switching the screen into a graphics mode
inline constexpr int kLastPrintJob = 1998;    // delivering the print jobs still waiting as the program ends
inline constexpr int kUnexpected = 1999;      // a failure that is no RunError reached the top of a session

// 2xxx: the data files and their maintenance.
inline constexpr int kPriceStore = 2101;           // a price that does not fit its 16-bit record field
inline constexpr int kSectorStore = 2102;          // a sector value that does not fit its record field
inline constexpr int kPriceRecordNumber = 2103;    // a period before the first record of the price file
inline constexpr int kUnitFile = 2104;             // a units file that does not parse
inline constexpr int kFinerUnit = 2105;            // a stored value that a finer unit cannot hold
inline constexpr int kShareRecordNumbers = 2201;   // a share record's sector, code, holding or cost too large
inline constexpr int kImportDrive = 2501;          // the drive named for an import: absent or refused
inline constexpr int kImportDiskFile = 2502;       // a file of the data disk: absent, refused or unreadable
inline constexpr int kImportDiskParam = 2503;      // the data disk's parameter file ends too soon
inline constexpr int kBackupFolder = 2511;         // making the folder of a new backup
inline constexpr int kBackupRead = 2512;           // reading a file to back up
inline constexpr int kBackupWrite = 2513;          // writing a file of the backup

// 3xxx and 4xxx: the signals and their file.
inline constexpr int kTrendHistory = 3601;    // the latest period's trend history out of range
inline constexpr int kSignalRead = 4302;      // reading a record before the first of the signal file
inline constexpr int kSignalWrite = 4303;     // writing a record before the first of the signal file
inline constexpr int kSignalNoFile = 4304;    // the signal file used while none is open

// 5xxx: the graphs.
inline constexpr int kGlyphModeSwitch = 5101;  // a graph frame switching into the glyph mode

// 7xxx: the portfolios.
inline constexpr int kHolding = 7201;          // a holding or its cost too large for the portfolio record
inline constexpr int kKeptCount = 7301;        // a holding entered that its units cannot keep as filed

// 8xxx: the historic graphs.
inline constexpr int kHistoricGraphMode = 8101;  // the historic graph switching into its graphics mode

// 9xxx: the platform (files, printer, screen).
inline constexpr int kFileOpen = 9001;        // opening or creating a file of the data directory
inline constexpr int kFileRead = 9002;        // reading a file (or applying the commit journal)
inline constexpr int kFileWrite = 9003;       // writing a file (or a change of several files refused)
inline constexpr int kFileName = 9004;        // a file name that the data directory cannot hold
inline constexpr int kPrintsFolder = 9005;    // the data directory's prints/ folder: a link or a file in its place
inline constexpr int kPrinterLine = 9101;     // sending a line to the printer
inline constexpr int kPrintJob = 9102;        // delivering a finished print job
inline constexpr int kGraphicsCall = 9201;    // a graphics call the screen cannot carry out

// 14xxx: tlx_csv and its library.
inline constexpr int kCsvExport = 14001;      // an export of periods or of a share the system does not have
inline constexpr int kCsvImport = 14101;      // an imported price that does not fit, or a file that cannot be read
inline constexpr int kCsvOutCreate = 14201;   // creating the temporary file of tlx_csv's output
inline constexpr int kCsvOutWrite = 14202;    // writing tlx_csv's output
inline constexpr int kCsvInFile = 14203;      // an input named to tlx_csv that is no regular file
inline constexpr int kCsvUndo = 14301;        // making the undo folder that keeps the files a change replaces
inline constexpr int kCsvStaging = 14302;     // making the scratch folder of a change

// 15xxx: tlx_report and its charts.
inline constexpr int kReportPdfCreate = 15001;   // creating the temporary file of a PDF chart
inline constexpr int kReportPdfWrite = 15002;    // writing a PDF chart
inline constexpr int kReportFileCreate = 15003;  // creating the temporary file of a report's text or CSV
inline constexpr int kReportFileWrite = 15004;   // writing a report's text or CSV

}  // namespace tlx::platform::Location
