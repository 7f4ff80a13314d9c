export interface ProgressReport {
  positionSeconds: number;
  ended: boolean;
}

export interface ProgressReporter {
  /** The position moved while playing. */
  tick(seconds: number): void;
  /** Playback paused before the end. */
  pause(seconds: number): void;
  /** Playback reached the end. */
  end(seconds: number): void;
  /** The view is going: one last position, then nothing more is taken. */
  close(seconds?: number): void;
}

export const REPORT_EVERY_SECONDS = 15;

function wholeSeconds(seconds: number): number | null {
  return Number.isFinite(seconds) ? Math.max(0, Math.floor(seconds)) : null;
}

/**
 * Reports viewing positions one at a time. A report made while another is on its way waits, a
 * newer one taking its place; an `ended` report is never lost to a later ordinary one (the
 * student may start the video again before it was sent). Failed sends are not retried: the next
 * report carries the newer position anyway.
 */
export function createProgressReporter(
  send: (report: ProgressReport) => Promise<unknown>,
  threshold = REPORT_EVERY_SECONDS,
): ProgressReporter {
  let last: number | null = null;
  let inFlight = false;
  let waiting: ProgressReport | null = null;
  let closed = false;

  const dispatch = (report: ProgressReport) => {
    inFlight = true;
    last = report.positionSeconds;
    void (async () => {
      try {
        await send(report);
      } catch {
        // Dropped: the next report says where the student is now.
      }
      inFlight = false;
      const next = waiting;
      waiting = null;
      if (next) dispatch(next);
    })();
  };

  const report = (positionSeconds: number, ended: boolean) => {
    if (inFlight) {
      waiting = { positionSeconds, ended: ended || (waiting?.ended ?? false) };
      return;
    }
    dispatch({ positionSeconds, ended });
  };

  return {
    tick(seconds) {
      const t = wholeSeconds(seconds);
      if (closed || t === null) return;
      if (last === null || Math.abs(t - last) >= threshold) report(t, false);
    },
    pause(seconds) {
      const t = wholeSeconds(seconds);
      if (closed || t === null) return;
      if (t !== last) report(t, false);
    },
    end(seconds) {
      const t = wholeSeconds(seconds);
      if (closed || t === null) return;
      report(t, true);
    },
    close(seconds) {
      if (closed) return;
      const t = seconds === undefined ? null : wholeSeconds(seconds);
      if (t !== null && t !== last) report(t, false);
      closed = true;
    },
  };
}
