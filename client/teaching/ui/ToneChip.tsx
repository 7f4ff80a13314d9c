import type { ReactNode } from "react";

export type Tone = "success" | "warning" | "danger" | "info" | "neutral";

/** A state shown as a word with a dot of its tone's colour. */
export function ToneChip({
  tone,
  testId,
  children,
}: {
  tone: Tone;
  testId?: string;
  children: ReactNode;
}) {
  return (
    <span className="vx-chip" data-tone={tone} data-testid={testId}>
      {children}
    </span>
  );
}
