import { useCallback, useContext, useEffect, useMemo, useRef, useState } from "react";
import { useI18n } from "../../core/i18n/I18nProvider";
import type { Failure } from "../../core/result";
import { ReadingControls, useReadingPreferences } from "../../core/settings/ReadingControls";
import { applyReading } from "../../core/theme/reading";
import { useOnline } from "../../core/ui/useOnline";
import { countdownText } from "../attempt/clock";
import { removeActiveAttempt } from "../attempt/records";
import type { AttemptSession } from "../attempt/session";
import { sectionSummary } from "../../shared/model/answers";
import type { Answer } from "../../shared/model/types";
import { ConflictPanel } from "./ConflictPanel";
import { NotKeptNotice } from "./NotKeptNotice";
import type { PlayerDeps, PlayerLabMonitor } from "./deps";
import { LabWarningDialog } from "../integrity/LabNotice";
import { PlayerExtensionsContext } from "./extensions";
import { QuestionNavigator, SectionTabs, navState } from "./navigation";
import { PlayerClock, createCountdown, useTimeUp } from "./PlayerClock";
import { QuestionView } from "./QuestionView";
import { RehearsalPanel, useRehearsal } from "./rehearsal";
import { useQuestionFocus } from "./questionFocus";
import { playerStatus } from "./saveStatus";
import { removeReviewFlags } from "./reviewFlags";
import { SubmitDialog } from "./SubmitDialog";
import { useDeadlineTick } from "./useDeadlineTick";
import { useDrafts } from "./useDrafts";
import { useSnapshot } from "./useSnapshot";
import { LabNotices } from "./LabNotices";
import { LeaseLostNotice, StorageFailedNotice, SubmitProblemNotice } from "./sessionNotices";
import type { SubmitProblem } from "./sessionNotices";
import { usePlayerOpening } from "./usePlayerOpening";
import { useReviewFlagState, useReviewFlagWriteBack } from "./useReviewFlagState";

/** The failure of the last submit the service refused; set by the player's gateway wrapper. */
export interface SubmitFailures {
  last(): Failure | null;
  reset(): void;
}

export interface TestPlayerProps {
  session: AttemptSession;
  deps: PlayerDeps;
  submitFailures: SubmitFailures;
  /** The class test has a board rehearsal (read from the student's view of it). */
  boardRehearsal: boolean;
  /** Opened by the update screen to finish the test: no monitor, rehearsal or pointer. */
  finishOnly?: boolean;
  onBack?: () => void;
  /** Leaves for the receipt; called once the attempt is closed or its time ran out. */
  onClosed(): void;
}

export function TestPlayer(props: TestPlayerProps) {
  const { session, deps, finishOnly = false } = props;
  const extensions = useContext(PlayerExtensionsContext);
  const { t, formatTime } = useI18n();
  const [savedAt, setSavedAt] = useState<number | null>(null);
  const [dialog, setDialog] = useState(false);
  const snap = useSnapshot(session, (next) => {
    if (next.status === "saved") setSavedAt(deps.now());
    // The dialog gives way as soon as answers differ from the service's.
    if (next.conflicts) setDialog(false);
  });
  const view = snap.view;
  const attempt = view.attempt;
  const items = attempt.items;
  const total = items.length;
  const attemptId = session.attemptId;
  const online = useOnline(deps.connectivity, () => void session.flush());
  const flushIfOnline = useCallback(() => {
    if (deps.connectivity.isOnline()) void session.flush();
  }, [deps.connectivity, session]);
  const drafts = useDrafts(session, flushIfOnline);

  const flagState = useReviewFlagState();
  const { current, flags, show, onFlag, readStored } = flagState;
  const countdown = useMemo(() => createCountdown(session.remaining()), [session]);
  const [submitting, setSubmitting] = useState(false);
  const [submitProblem, setSubmitProblem] = useState<SubmitProblem | null>(null);
  const [resolving, setResolving] = useState(false);
  const [resolveFailed, setResolveFailed] = useState(false);
  const [takingOver, setTakingOver] = useState(false);
  const [retrying, setRetrying] = useState(false);
  const [reading, setReading] = useReadingPreferences();
  const monitor = useRef<PlayerLabMonitor | null>(null);
  const left = useRef(false);
  const body = useRef<HTMLDivElement>(null);

  const onClosed = useRef(props.onClosed);
  useEffect(() => {
    onClosed.current = props.onClosed;
  });
  const leaveForReceipt = useCallback(() => {
    if (left.current) return;
    left.current = true;
    void monitor.current?.exit();
    if (!finishOnly) void removeActiveAttempt(deps.store);
    void removeReviewFlags(deps.store, attemptId);
    onClosed.current();
  }, [deps.store, attemptId, finishOnly]);

  // Leaving commits what is being typed; the session ends once that is on the device, and the
  // player that opens the attempt next reads the copy after it.
  useEffect(() => {
    const commitAll = drafts.commitAll;
    return () => void session.close(commitAll());
  }, [session, drafts.commitAll]);

  const { lab, labFailed } = usePlayerOpening(session, deps, finishOnly, readStored, monitor, left);

  useEffect(() => {
    if (snap.closed) leaveForReceipt();
  }, [snap.closed, leaveForReceipt]);

  useEffect(() => {
    if (body.current) applyReading(reading, body.current);
  }, [reading]);

  const { notice, unconfirmed } = useDeadlineTick(session, drafts, countdown, leaveForReceipt);

  const timeUp = useTimeUp(countdown) && !unconfirmed;
  const readOnly = !snap.closed && (snap.failure === "lease_lost" || !snap.writerGranted);
  const rehearsal = useRehearsal(
    props.boardRehearsal && session.isClassTest && !finishOnly,
    deps.rehearsal,
    deps.schoolId,
    attemptId,
    snap.lastAckAt,
    deps.now,
  );
  const locked = rehearsal.locked;
  const closed = snap.closed || snap.closing;
  const inputsDisabled =
    closed || readOnly || timeUp || locked || snap.conflicts !== null || resolving;

  const focusCurrent = useQuestionFocus(body, current);
  // Section tabs keep the focus for their arrow keys; every other move hands it to the question.
  const go = useCallback(
    (index: number) => {
      show(index);
      focusCurrent();
    },
    [show, focusCurrent],
  );

  useReviewFlagWriteBack(flagState, deps.store, attemptId, left);

  const onAnswer = useCallback(
    (index: number, answer: Answer) => {
      void session.answer(index, answer).then(flushIfOnline);
    },
    [session, flushIfOnline],
  );

  const onType = useCallback((index: number, text: string) => drafts.type(index, text), [drafts]);
  const onCommit = useCallback((index: number) => void drafts.commit(index), [drafts]);

  const onClear = useCallback(
    (index: number) => {
      void session.answer(index, null).then(flushIfOnline);
    },
    [session, flushIfOnline],
  );

  const onMarkCounted = useCallback(
    async (index: number, counted: boolean) => {
      const problem = await session.markCounted(index, counted);
      if (problem === null) flushIfOnline();
      return problem === "too_many" ? "too_many" : null;
    },
    [session, flushIfOnline],
  );

  const openSubmit = async () => {
    await drafts.commitAll();
    setSubmitProblem(null);
    setDialog(true);
  };

  const submit = async () => {
    setDialog(false);
    setSubmitting(true);
    setSubmitProblem(null);
    props.submitFailures.reset();
    const receipt = await session.submit();
    setSubmitting(false);
    if (receipt) return leaveForReceipt();
    if (!session.inProgress) return;
    if (session.snapshot().rejected.length > 0) setSubmitProblem("refused");
    else setSubmitProblem(props.submitFailures.last() ?? "unsaved");
  };

  const resolve = async (choice: "device" | "server") => {
    if (resolving) return;
    setResolving(true);
    setResolveFailed(false);
    const done = await session.resolveConflicts(choice);
    setResolving(false);
    if (done) drafts.reset();
    else setResolveFailed(true);
  };

  const takeOver = async () => {
    if (takingOver) return;
    setTakingOver(true);
    await session.takeOver();
    setTakingOver(false);
  };

  const retryStorage = async () => {
    if (retrying) return;
    setRetrying(true);
    await session.retryPersistence();
    setRetrying(false);
  };

  const flaggedSet = useMemo(() => new Set(flags.flagged), [flags.flagged]);
  const visitedSet = useMemo(() => new Set(flags.visited), [flags.visited]);
  const states = useMemo(
    () => items.map((_, i) => navState(i, snap.answers, flaggedSet, visitedSet)),
    [items, snap.answers, flaggedSet, visitedSet],
  );
  const sections = useMemo(() => sectionSummary(items, snap.answers), [items, snap.answers]);

  const status = playerStatus(snap, online);
  const statusText =
    status === "saved" && savedAt !== null
      ? t("desktop.exam.status.savedAt", { time: formatTime(savedAt) })
      : t(`desktop.exam.status.${status}`);

  const question = view.questions[current];
  const answer = snap.answers[current] ?? null;

  return (
    <div className="vx-player" data-testid="exam">
      {finishOnly && props.onBack ? (
        <button
          type="button"
          className="vx-button vx-button--ghost"
          data-testid="finish-only-back"
          onClick={props.onBack}
        >
          {t("mobile.update.back")}
        </button>
      ) : null}
      <LabNotices lab={lab} failed={labFailed} />
      <header className="vx-player-bar vx-stack-tight" data-testid="exam-top">
        <div className="vx-row">
          <PlayerClock countdown={countdown} />
          <span data-testid="save-status" data-status={status}>
            {statusText}
          </span>
          <span
            className="vx-visually-hidden"
            role="status"
            aria-live="polite"
            data-testid="timer-notice"
          >
            {notice}
          </span>
          <ReadingControls value={reading} onChange={setReading} />
        </div>
        <SectionTabs sections={sections} current={current} onGo={show} />
        <QuestionNavigator states={states} current={current} onGo={go} />
      </header>
      {!online && status !== "notKept" ? (
        <p className="vx-notice vx-notice--warning">{t("desktop.exam.offlineKept")}</p>
      ) : null}
      {unconfirmed && !snap.closed ? (
        <p className="vx-notice vx-notice--warning" data-testid="deadline-unconfirmed">
          {t("player.timer.unconfirmed")}
        </p>
      ) : null}
      {readOnly ? (
        <LeaseLostNotice
          leaseLost={snap.failure === "lease_lost"}
          takingOver={takingOver}
          onTakeOver={() => void takeOver()}
        />
      ) : null}
      {snap.localPersistenceError ? (
        <StorageFailedNotice retrying={retrying} onRetry={() => void retryStorage()} />
      ) : null}
      {snap.conflicts && !closed ? (
        <ConflictPanel
          conflicts={snap.conflicts}
          questions={view.questions}
          disabled={readOnly || timeUp}
          resolving={resolving}
          failed={resolveFailed}
          onResolve={(choice) => void resolve(choice)}
        />
      ) : null}
      {snap.notKept.length > 0 && !closed ? (
        <NotKeptNotice notKept={snap.notKept} onDone={() => void session.dismissNotKept()} />
      ) : null}
      {closed || timeUp ? (
        <p className="vx-notice vx-notice--info">{t("desktop.exam.closed")}</p>
      ) : null}
      {locked ? (
        <p className="vx-notice vx-notice--info" data-testid="rehearsal-preview">
          {t("desktop.rehearsal.preview", { time: countdownText(rehearsal.previewMs) })}
        </p>
      ) : null}
      <div className="vx-player-body vx-stack" data-testid="player-body" ref={body}>
        {question ? (
          <QuestionView
            index={current}
            total={total}
            question={question}
            answer={answer}
            draft={drafts.textOf(current, answer)}
            disabled={inputsDisabled}
            flagged={flaggedSet.has(current)}
            groups={snap.choiceGroups}
            marked={snap.marked}
            counted={snap.counted[current] ?? true}
            refused={snap.refusals.find((r) => r.itemIndex === current)?.code ?? null}
            onAnswer={onAnswer}
            onClear={onClear}
            onType={onType}
            onCommit={onCommit}
            onFlag={onFlag}
            onMarkCounted={onMarkCounted}
            tools={
              !finishOnly && attempt.purpose === "practice" ? extensions.QuestionTools : undefined
            }
            item={items[current]}
          />
        ) : null}
        <RehearsalPanel rehearsal={rehearsal} />
      </div>
      <footer className="vx-cluster" data-testid="exam-actions">
        <button
          type="button"
          className="vx-button vx-button--secondary"
          disabled={current <= 0}
          onClick={() => go(current - 1)}
        >
          {t("desktop.exam.previous")}
        </button>
        <button
          type="button"
          className="vx-button vx-button--secondary"
          disabled={current >= total - 1}
          onClick={() => go(current + 1)}
        >
          {t("desktop.exam.next")}
        </button>
        {submitProblem !== null && (submitProblem !== "refused" || snap.rejected.length > 0) ? (
          <SubmitProblemNotice problem={submitProblem} rejected={snap.rejected} />
        ) : null}
        {!finishOnly && attempt.purpose === "practice" && extensions.PracticeLeave ? (
          <extensions.PracticeLeave />
        ) : null}
        <button
          type="button"
          className="vx-button vx-button--primary"
          data-testid="submit-exam"
          disabled={closed || readOnly || snap.conflicts !== null || resolving || submitting}
          aria-busy={submitting || undefined}
          onClick={() => void openSubmit()}
        >
          {t("desktop.exam.submit")}
        </button>
      </footer>
      {dialog ? (
        <SubmitDialog
          items={items}
          answers={snap.answers}
          groups={snap.choiceGroups}
          counted={snap.counted}
          flagged={flags.flagged}
          rejected={snap.rejected}
          busy={submitting}
          onSubmit={() => void submit()}
          onGoTo={(i) => {
            setDialog(false);
            go(i);
          }}
          onKeep={() => setDialog(false)}
        />
      ) : null}
      {lab.warning ? (
        <LabWarningDialog exits={lab.exits} onReturn={() => void monitor.current?.resume()} />
      ) : null}
    </div>
  );
}
