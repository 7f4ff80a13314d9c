import type { MemberLabMonitor, PlayerLabMonitor } from "../player/deps";

// The lab monitor of an offline sitting is not stopped when the sitting gives way to the player
// that takes the test over once the service is back: it is parked, still watching, and that
// player carries on with it. Lab mode so stays on across the hand-over, and the school sees no
// second entry where the student did nothing. Unclaimed, it stops after a while.

export const claimWindowMs = 30000;

interface Parked {
  monitor: MemberLabMonitor;
  schoolId: string;
  attemptId: string;
  membershipId: string | null;
  timer: ReturnType<typeof setTimeout>;
}

let parked: Parked | null = null;

function release(): void {
  if (!parked) return;
  clearTimeout(parked.timer);
  const { monitor } = parked;
  parked = null;
  void monitor.exit();
}

/** The sitting's monitor: entered as any player's; when the sitting goes, parked for a while. */
export function sittingMonitor(
  monitor: MemberLabMonitor,
  membershipId: string | null,
): PlayerLabMonitor {
  let entered: { schoolId: string; attemptId: string } | null = null;
  return {
    subscribe: (listener) => monitor.subscribe(listener),
    enter: (schoolId, attemptId) => {
      entered = { schoolId, attemptId };
      return monitor.enter(schoolId, attemptId, membershipId ?? undefined);
    },
    resume: () => monitor.resume(),
    exit: () => {
      if (!entered) return monitor.exit();
      release();
      parked = {
        monitor,
        ...entered,
        membershipId,
        timer: setTimeout(release, claimWindowMs),
      };
    },
  };
}

/**
 * For a player opening an attempt: the monitor a sitting of the same attempt and member left
 * running, as a monitor already entered; null when there is none.
 */
export function continuedMonitor(
  schoolId: string,
  attemptId: string,
  membershipId: string | null,
): PlayerLabMonitor | null {
  const p = parked;
  if (!p || p.schoolId !== schoolId || p.attemptId !== attemptId || p.membershipId !== membershipId)
    return null;
  clearTimeout(p.timer);
  parked = null;
  return {
    subscribe: (listener) => p.monitor.subscribe(listener),
    enter: async () => undefined,
    resume: () => p.monitor.resume(),
    exit: () => p.monitor.exit(),
  };
}

/** The attempt turned out closed: a monitor its sitting left running stops now. */
export function releaseParked(attemptId: string): void {
  if (parked?.attemptId === attemptId) release();
}
