import { useEffect, useState } from "react";
import type { Connectivity } from "../boot/appDeps";

/** The web view's online state, then following its online and offline events. */
export function useOnline(connectivity: Connectivity): boolean {
  const [online, setOnline] = useState(() => connectivity.isOnline());
  useEffect(() => connectivity.subscribe(setOnline), [connectivity]);
  return online;
}
