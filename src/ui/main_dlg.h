// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window: the video, the timeline and its marks, the splitting mode, the output
// settings and the job's progress. A normal resizable window in which the video grows; it
// holds the state that the engine and the player bridge share and implements their window
// interfaces.
#include <QDialog>
#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/app_settings.h"
#include "core/output_profile.h"
#include "core/split_choices.h"
#include "engine/job.h"
#include "engine/job_reporter.h"
#include "media/media_probe.h"
#include "engine/splitter_state.h"
#include "ui/job_control_ids.h"
#include "ui/job_controller.h"
#include "ui/job_end_notifier.h"
#include "ui/kit/message_box.h"
#include "ui/output_settings_panel.h"
#include "ui/ready_notifier.h"
#include "ui/timeline_panel.h"
#include "player/player_bridge.h"
#include "player/player_window.h"
#include "ui/product_info.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QRadioButton;

namespace quillet::ui {

class CNumEdit;
class CNumSpinCtrl;
class IconButton;
class IconLibrary;
class MainDlg;
class QueueList;
class VideoArea;

// A key of the window and what it does.
struct WindowShortcut {
  const char* keys;  // as QKeySequence reads them
  const char* what;
  std::function<void(MainDlg&)> run;
};

// The engine's word for a job that made all its clips.
inline constexpr char kJobCompleteText[] = "   Mission complete!    \n";

struct MainDlgContext {
  AppSettings& settings;
  ProfileTable& profiles;
  ProductInfo product;
  std::string displayName;       // caption of the program's own boxes
  std::string sharedMemoryName;  // the status record's name
  std::string programFolder;     // tools, player and icons live here; ends in '/'
  std::string tempFolder;        // ends in '/'
  std::string dataFolder{};      // help; empty: programFolder
  std::string settingsFolder{};  // the settings file; empty: programFolder
  // Tells of a job's end while the window is not active; null: the desktop's notifications.
  std::shared_ptr<JobEndNotifier> notifier{};
};

class MainDlg : public QDialog, public JobReporter, public PlayerWindow {
  Q_OBJECT

 public:
  explicit MainDlg(MainDlgContext context, QWidget* parent = nullptr);
  ~MainDlg() override;

  // JobReporter and PlayerWindow
  MessageAnswer ShowMessage(const std::string& text, const std::string& caption,
                            MessageButtons buttons) override;
  void JobStarted(int clipCount) override;
  void ClipMade(const ClipReport& clip) override;
  void JobEnded() override;
  void ShowProgress(const JobProgress& progress) override;
  void ShowPhase(const std::string& text) override;
  void StopPlayback() override;
  [[noreturn]] void EndProcess(int exitCode) override;

  // PlayerWindow
  void SetControlText(int controlId, const std::string& text) override;
  std::string WindowTitle() const override;
  void ShowControl(int controlId, bool shown) override;
  void SetTimelinePosition(int position) override;
  void SetTimelineSelection(int start, int end) override;
  void SetUpTimelineScale() override;
  void VideoOpened() override;
  void FrameShown(int position, double seconds) override;

  // Opens a video as the Open button and a drop do after their own steps.
  void LoadVideo(const std::string& path);
  // A file named on the command line or handed over by a second start: the window comes to
  // the front and opens it as a drop does; after the job when one runs, after the video
  // that is opening when one opens.
  void OpenFromOutside(const std::string& path);
  // Several files at once (a drop, the Open dialog, a second start): each goes into the
  // queue, the first opens. One file opens as a drop of it does.
  void OpenFilesFromOutside(const std::vector<std::string>& paths);

  // Full screen shows the video and its timeline only.
  void ToggleFullScreen();

  // The session ends the program (SIGTERM, SIGINT, SIGHUP): a running job stops as for Stop
  // but without the question, its finished clips kept, and the window saves its settings and
  // leaves without waiting for anyone to answer a box.
  void QuitForSession();

  // The window's keys, each with what it does.
  static const std::vector<WindowShortcut>& Shortcuts();

  // For the program's checks and tests: the state the window shares with the engine.
  const SplitterState& State() const { return state_; }
  PlayerBridge& Bridge() { return *bridge_; }
  bool IsSeeking() const { return m_bSeeking != 0; }
  bool HasIconLibrary() const { return m_hIconLib != nullptr; }
  std::string SettingsPath() const;

 signals:
  // After a job ends, whatever its outcome.
  void jobFinished();
  // After the queue's last file, or its stop, with the summary shown.
  void queueFinished();

 protected:
  // Enter and Esc never close the window.
  void accept() override {}
  void reject() override {}
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // The player's picture lies over the video area as a widget of the window's own, which
  // passes its double clicks on to the window.
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  // Construction.
  void CreateControls();
  void CreateToolbar();
  void CreateVideoArea();
  void CreateFilesGroup();
  void CreateSplitModeGroup();
  void CreateProgressGroup();
  void SetUpButtons();
  void ConnectHandlers();
  void InitialiseFromSettings();
  void PlacePlayer();
  // Tighter rows, margins and toolbar for a window shorter than its default height, so every
  // control keeps its full size down to the smallest window.
  void UseCompactSpacing(bool compact);

  // Data exchange: members to controls, and the window's choices back.
  void UpdateControlsFromMembers();
  // The mode and the numbers as the controls show them now.
  SplitChoices SplitShown() const;
  // Copies the controls' values into the shared state; returns the choices the settings keep.
  WindowChoices ReadControls();
  void EnableControl(int controlId, bool enabled);
  // Locks the controls that would change a running job, and frees Stop, or the reverse.
  void LockJobControls(bool busy);
  // `mayTell`: a failed save may be reported (not while the window goes away). Gives why the
  // save failed; empty when it did not.
  std::string SaveChoices(bool mayTell = true);
  // Says once per run that the settings file cannot be written, and why. `then`, when given,
  // runs once that box is closed, or at once when nothing is said.
  void TellSettingsNotSaved(const std::string& whyNot, std::function<void()> then = {});
  // The segments of the video open last, kept with the settings and given back when it is
  // opened again after a new start.
  void RestoreLastSegments();
  void KeepLastSegments();

  // Window commands.
  bool RefuseWhileBusy(const char* text);
  void OnOpen();
  void OnSplit();
  // The job the window shows: its source, marks, segments and output choices.
  Job WindowJob();
  // A job's end has arrived: what waited for it (a leave, a file handed over) goes on.
  void OnJobFinished();
  // The job's messages and questions, shown without a loop of their own; `answered` runs
  // when the box closes.
  void OpenMessage(const std::string& text, const std::string& caption, MessageButtons buttons,
                   std::function<void(MessageAnswer)> answered);
  // A job's end box: what it made and where, with a button that leads there.
  MessageBoxRequest JobCompleteBox(const std::string& caption) const;
  void OnStopSplitting();
  void OnExit();
  void OnHelp();
  // Every key of the window and what it does, on a sheet of its own (Ctrl+/).
  void ShowShortcutSheet();
  void OnHome();
  void OnAbout();
  void OnSettings();
  void OnOutputFolder();
  // The folder picked in the output folder chooser becomes the output folder, stored at once.
  void TakeOutputFolder(std::string folder);
  void OfferShutdown();
  // The job's end for a user away from the window, and the user's own command after it.
  void TellJobEnded(bool completed);

  // Keys and seeking.
  void CreateShortcuts();
  bool CanSeek() const;
  void TogglePlay();
  void StepFrame(bool forward);
  void SeekBy(double seconds);
  void SeekToSeconds(double seconds);
  void SeekToPosition(int position);

  // Ticks at the source's key frames for the stream-copy profile.
  void RefreshKeyFrameTicks();

  // What Split will make, at the output's rate as the engine estimates it from the shown
  // choices.
  double SummaryKilobitsPerSecond() const;
  void UpdateJobSummary();
  void ConnectJobSummary();

  // The timeline part: what it shows of the video and the marks, and its wishes of the
  // player.
  void ConnectTimeline();
  void ShowVideoOnTimeline();
  void OnThumbDragged(int position);
  void OnThumbReleased();

  // The output settings panel's wishes of the window.
  void ConnectOutputPanel();

  // The queue of files.
  void ConnectQueue();
  // Opens one file as today, or queues several and opens the first.
  void OpenFiles(const std::vector<std::string>& paths);
  // A file queued without being opened: the whole of it with the current output choices,
  // its facts read off the window's thread.
  void QueueUnopenedFile(const std::string& path);
  void QueuedFileRead(int id, bool read, const media::MediaFacts& facts, const std::string& error);
  void AddOpenFileToQueue();
  // A row chosen: its file opens with its own range and segments, and the row takes the
  // user's changes to them while it stays open.
  void OpenQueuedFile(int index);
  void ApplyQueuedFile();
  // A video has opened: the followed row's file takes the row's range, another file ends
  // the following.
  void FollowOpenedFile();
  void UpdateFollowedRow();
  // Split with rows in the queue: the done rows leave, the others run one after the other.
  // False when no row is left.
  bool StartQueue();
  void RunNextInQueue();
  void OnQueuedFileEnded();
  void EndQueue();
  void OnStopQueue();

  MainDlgContext ctx_;
  AppSettings& settings_;
  ProfileTable& profiles_;

  SplitterState state_;
  // The player posts through the jobs' pipe, so the bridge is declared after them and goes
  // first.
  JobController jobs_;
  ReadyNotifier playerReady_;  // tells the bridge when the player has done a command
  std::unique_ptr<PlayerBridge> bridge_;

  // Controls.
  OutputSettingsPanel* outputPanel_ = nullptr;
  TimelinePanel* timeline_ = nullptr;
  IconButton* m_btnSettings = nullptr;
  CNumSpinCtrl* m_spinMB = nullptr;
  CNumSpinCtrl* m_spinSeconds = nullptr;
  CNumSpinCtrl* m_spinClips = nullptr;
  CNumEdit* m_editMB = nullptr;
  CNumEdit* m_editSeconds = nullptr;
  CNumEdit* m_editClips = nullptr;
  QProgressBar* m_progress = nullptr;
  IconButton* m_btnBrowseOutput = nullptr;
  IconButton* m_btnBrowseSource = nullptr;
  IconButton* m_btnSplit = nullptr;
  IconButton* m_btnOpen = nullptr;
  IconButton* m_btnExit = nullptr;
  IconButton* m_btnHelp = nullptr;
  IconButton* m_btnHome = nullptr;
  IconButton* m_btnAbout = nullptr;
  QLineEdit* sourceField_ = nullptr;
  QLineEdit* outputField_ = nullptr;
  QLabel* placeholder_ = nullptr;
  QLabel* jobSummary_ = nullptr;
  QueueList* queue_ = nullptr;
  VideoArea* videoArea_ = nullptr;
  QWidget* toolbar_ = nullptr;
  QWidget* videoColumn_ = nullptr;
  QWidget* rightColumn_ = nullptr;
  QGroupBox* filesGroup_ = nullptr;
  QGroupBox* splitModeGroup_ = nullptr;
  QGroupBox* progressGroup_ = nullptr;
  QRadioButton* modeButtons_[4] = {};
  bool compact_ = false;

  // Members the other parts of the window share.
  int m_nPlayStateAtSeek = 0;
  int m_bSeeking = 0;
  bool maximizedBeforeFullScreen_ = false;
  int clipsMade_ = 0;  // by the job that runs or ran last
  std::string keyFrameSource_;   // the video keyFrameTimes_ belong to
  std::vector<double> keyFrameTimes_;
  std::vector<double> exactStarts_;  // where an exact cut of it can copy from
  std::string keyFrameProbing_;  // the video being probed now
  std::unique_ptr<IconLibrary> m_hIconLib;
  bool toldSettingsNotSaved_ = false;
  bool quittingForSession_ = false;
  std::vector<std::string> filesAfterJob_;  // handed over from outside while a job ran
  // The queue's run: the row running now (an index; the rows are locked while it runs),
  // what its job said last, what the user stopped, and the outcomes so far.
  struct QueueRun {
    bool active = false;
    int next = 0;
    int runningId = 0;
    SplitChoices split;  // the running row's
    int total = 0;
    int done = 0;
    bool fileStopped = false;
    bool stopAll = false;
    std::string lastMessage;
    std::vector<std::string> notDone;  // "name: why", one per failed or stopped file
    int failed = 0;
    int stopped = 0;
  } queueRun_;
  int lastQueueId_ = 0;
  int followedRow_ = 0;          // id of the row that takes the changes to the open file; 0: none
  bool applyRowOnOpen_ = false;  // the followed row's range goes to its file once it opens
  bool applyingRow_ = false;     // the timeline shows a row's own: not a change of the user's
  // Told to the probes of queued files when the window goes away.
  std::shared_ptr<std::atomic<bool>> closing_ = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<JobEndNotifier> notifier_;
};

}  // namespace quillet::ui
