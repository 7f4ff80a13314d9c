import { useEffect, useRef, useState } from "react";
import type { Connectivity } from "../boot/appDeps";

/**
 * The web view's online state, then following its online and offline events; `onOnline` runs
 * each time the connection comes back.
 */
export function useOnline(connectivity: Connectivity, onOnline?: () => void): boolean {
  const [online, setOnline] = useState(() => connectivity.isOnline());
  const callback = useRef(onOnline);
  useEffect(() => {
    callback.current = onOnline;
  });
  useEffect(
    () =>
      connectivity.subscribe((next) => {
        setOnline(next);
        if (next) callback.current?.();
      }),
    [connectivity],
  );
  return online;
}
