import { useCallback, useEffect, useRef, useState } from "react";
import { useI18n } from "../../core/i18n/I18nProvider";
import { deadlineWarning } from "../attempt/clock";
import type { AttemptSession } from "../attempt/session";
import type { Countdown } from "./PlayerClock";
import type { Drafts } from "./useDrafts";

const deadlineRecheckTicks = 5;

export interface DeadlineTick {
  /** The last spoken notice of the clock: a warning before the deadline, or time up. */
  notice: string;
  /** The deadline passed but the service could not yet be asked to close the attempt. */
  unconfirmed: boolean;
}

/**
 * The player's one-second tick: the countdown, its warnings, the save retries that are due, and
 * closing the attempt once its time has run out.
 */
export function useDeadlineTick(
  session: AttemptSession,
  drafts: Drafts,
  countdown: Countdown,
  leaveForReceipt: () => void,
): DeadlineTick {
  const { t } = useI18n();
  const [notice, setNotice] = useState("");
  const [unconfirmed, setUnconfirmed] = useState(false);
  const finishing = useRef(false);
  const checkAgainIn = useRef(0);

  // Only the service ends the test: when it cannot be asked, the student keeps answering on this
  // computer and the check is made again a few ticks later.
  const finish = useCallback(async () => {
    if (finishing.current || checkAgainIn.current > 0) return;
    finishing.current = true;
    await drafts.commitAll();
    const outcome = await session.finishAtDeadline();
    finishing.current = false;
    if (outcome.state === "closed") return leaveForReceipt();
    if (outcome.state === "unreachable" && session.active && session.inProgress) {
      checkAgainIn.current = deadlineRecheckTicks;
      setUnconfirmed(true);
      return;
    }
    setUnconfirmed(false);
    countdown.set(session.remaining());
  }, [drafts, session, leaveForReceipt, countdown]);
  const finishRef = useRef(finish);
  useEffect(() => {
    finishRef.current = finish;
  });

  useEffect(() => {
    const timer = setInterval(() => {
      const now = session.remaining();
      const before = countdown.get();
      countdown.set(now);
      const warning = deadlineWarning(before, now);
      if (warning !== null) setNotice(t("player.timer.notice", { minutes: warning }));
      else if (before !== null && now !== null && before > 0 && now <= 0)
        setNotice(t("player.timer.up"));
      void session.retryIfDue();
      if (checkAgainIn.current > 0) checkAgainIn.current -= 1;
      if (now !== null && now <= 0 && session.inProgress) void finishRef.current();
      // The clock taken again some other way (a re-read after a jump) settles the doubt too.
      else setUnconfirmed(false);
    }, 1000);
    return () => clearInterval(timer);
  }, [session, t, countdown]);

  return { notice, unconfirmed };
}
