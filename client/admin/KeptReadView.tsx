import { useState } from "react";
import type { ReactNode } from "react";
import { ScreenReadView } from "../core/ui/ScreenReadView";
import type { LoadState } from "../core/ui/useScreenRead";

/**
 * The screen loader's view, except that a reload keeps showing what was there: lists keep their
 * search, filter and open forms while they refresh after a change.
 */
export function KeptReadView<T>({
  state,
  reload,
  children,
}: {
  state: LoadState<T>;
  reload(): void;
  children: (value: T) => ReactNode;
}) {
  const [kept, setKept] = useState<{ value: T } | null>(null);
  if (state.kind === "ready" && kept?.value !== state.value) setKept({ value: state.value });
  const shown: LoadState<T> =
    state.kind === "loading" && kept !== null ? { kind: "ready", value: kept.value } : state;
  return (
    <ScreenReadView state={shown} reload={reload}>
      {children}
    </ScreenReadView>
  );
}
