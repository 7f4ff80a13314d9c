import { useEffect, useRef, useState } from "react";
import type { AttemptSession } from "../attempt/session";
import type { SessionSnapshot } from "../attempt/snapshot";

/** The session's latest snapshot, redrawn on each change; `onSnapshot` hears every one too. */
export function useSnapshot(
  session: AttemptSession,
  onSnapshot: (snap: SessionSnapshot) => void,
): SessionSnapshot {
  const [snap, setSnap] = useState(() => session.snapshot());
  const callback = useRef(onSnapshot);
  useEffect(() => {
    callback.current = onSnapshot;
  });
  useEffect(
    () =>
      session.subscribe((next) => {
        setSnap(next);
        callback.current(next);
      }),
    [session],
  );
  return snap;
}
