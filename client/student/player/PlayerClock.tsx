import { memo, useSyncExternalStore } from "react";
import { useI18n } from "../../core/i18n/I18nProvider";
import { countdownText } from "../attempt/clock";

const lowMs = 300000;

/** Milliseconds left (null when untimed), shared by the player and its clock. */
export interface Countdown {
  get(): number | null;
  set(next: number | null): void;
  subscribe(listener: () => void): () => void;
}

export function createCountdown(initial: number | null): Countdown {
  let value = initial;
  const listeners = new Set<() => void>();
  return {
    get: () => value,
    set(next) {
      if (next === value) return;
      value = next;
      for (const listener of [...listeners]) listener();
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

export function isTimeUp(remaining: number | null): boolean {
  return remaining !== null && remaining <= 0;
}

/** Re-renders its caller only when the time runs out or comes back, not on every tick. */
export function useTimeUp(countdown: Countdown): boolean {
  return useSyncExternalStore(countdown.subscribe, () => isTimeUp(countdown.get()));
}

// The countdown ticks every second; only this element follows it, so a tick leaves the
// question and the navigator alone.
export const PlayerClock = memo(function PlayerClock({ countdown }: { countdown: Countdown }) {
  const { t } = useI18n();
  const remaining = useSyncExternalStore(countdown.subscribe, countdown.get);
  return (
    <span
      role="timer"
      data-testid="exam-timer"
      data-low={remaining !== null && remaining < lowMs ? "true" : undefined}
    >
      {remaining === null
        ? t("desktop.exam.untimed")
        : t("desktop.exam.timeLeft", { time: countdownText(remaining) })}
    </span>
  );
});
