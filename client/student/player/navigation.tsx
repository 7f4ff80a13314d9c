import { memo, useMemo, useRef, useState } from "react";
import type { KeyboardEvent } from "react";
import { useI18n } from "../../core/i18n/I18nProvider";
import { isAnswered } from "../../shared/model/answers";
import type { SectionSummary } from "../../shared/model/answers";
import type { Answer } from "../../shared/model/types";

export type NavState = "flagged" | "answered" | "visited" | "unanswered";

export function navState(
  index: number,
  answers: readonly Answer[],
  flagged: ReadonlySet<number>,
  visited: ReadonlySet<number>,
): NavState {
  if (flagged.has(index)) return "flagged";
  if (isAnswered(answers[index])) return "answered";
  return visited.has(index) ? "visited" : "unanswered";
}

export const SectionTabs = memo(function SectionTabs({
  sections,
  current,
  onGo,
}: {
  sections: readonly SectionSummary[];
  current: number;
  onGo(index: number): void;
}) {
  const { t } = useI18n();
  const tabs = useRef<(HTMLButtonElement | null)[]>([]);
  if (sections.length < 2) return null;
  const active = sections.findIndex((s) => s.indexes.includes(current));
  const choose = (position: number) => {
    const section = sections[position];
    if (!section) return;
    onGo(section.indexes[0] ?? 0);
    tabs.current[position]?.focus();
  };
  const onKeyDown = (event: KeyboardEvent) => {
    const n = sections.length;
    const moves: Record<string, number> = {
      ArrowRight: (active + 1) % n,
      ArrowLeft: (active - 1 + n) % n,
      Home: 0,
      End: n - 1,
    };
    const next = moves[event.key];
    if (next === undefined) return;
    event.preventDefault();
    choose(next);
  };
  return (
    <div role="tablist" className="vx-player-tabs" data-testid="section-tabs" onKeyDown={onKeyDown}>
      {sections.map((s, position) => (
        <button
          key={s.sectionId}
          ref={(el) => {
            tabs.current[position] = el;
          }}
          type="button"
          role="tab"
          aria-selected={position === active}
          tabIndex={position === active ? 0 : -1}
          className="vx-button vx-button--ghost"
          data-testid={`section-tab-${s.sectionId}`}
          onClick={() => choose(position)}
        >
          {`${t("exam.choice.section", { section: s.sectionId })} · ${s.answered}/${s.indexes.length}`}
        </button>
      ))}
    </div>
  );
});

const navKeys = {
  flagged: "player.navigator.flagged",
  answered: "player.navigator.answered",
  visited: "player.navigator.visited",
  unanswered: "player.navigator.unanswered",
} as const;

const NavButton = memo(function NavButton({
  index,
  state,
  current,
  tabbable,
  label,
  onGo,
  buttons,
}: {
  index: number;
  state: NavState;
  current: boolean;
  tabbable: boolean;
  label: string;
  onGo(index: number): void;
  buttons: { current: (HTMLButtonElement | null)[] };
}) {
  return (
    <button
      ref={(el) => {
        buttons.current[index] = el;
      }}
      type="button"
      tabIndex={tabbable ? 0 : -1}
      className="vx-player-nav__item"
      data-testid={`nav-q-${index + 1}`}
      data-state={state}
      aria-current={current ? "step" : undefined}
      aria-label={label}
      onClick={() => onGo(index)}
    >
      {index + 1}
    </button>
  );
});

// One memoised button per question: a move re-renders the two buttons that changed, not all.
// The navigator is one stop in the tab order (the current question's button, or the one the
// arrow keys reached); arrows, Home and End move within it, Enter or Space goes there.
export const QuestionNavigator = memo(function QuestionNavigator({
  states,
  current,
  onGo,
}: {
  states: readonly NavState[];
  current: number;
  onGo(index: number): void;
}) {
  const { t } = useI18n();
  const buttons = useRef<(HTMLButtonElement | null)[]>([]);
  const [roving, setRoving] = useState({ current, at: current });
  const at = roving.current === current ? roving.at : current;
  // Formatting 200 labels on every move costs more than the move itself; they change rarely.
  const labelOf = useMemo(() => {
    const made = new Map<string, string>();
    return (state: NavState, n: number) => {
      const key = `${state}:${n}`;
      let label = made.get(key);
      if (label === undefined) {
        label = t(navKeys[state], { n });
        made.set(key, label);
      }
      return label;
    };
  }, [t]);
  if (states.length < 2) return null;
  const last = states.length - 1;
  const onKeyDown = (event: KeyboardEvent) => {
    const moves: Record<string, number> = {
      ArrowRight: Math.min(at + 1, last),
      ArrowDown: Math.min(at + 1, last),
      ArrowLeft: Math.max(at - 1, 0),
      ArrowUp: Math.max(at - 1, 0),
      Home: 0,
      End: last,
    };
    const next = moves[event.key];
    if (next === undefined) return;
    event.preventDefault();
    setRoving({ current, at: next });
    buttons.current[next]?.focus();
  };
  return (
    <nav
      aria-label={t("player.navigator.label")}
      data-testid="question-nav"
      className="vx-player-nav"
      onKeyDown={onKeyDown}
    >
      {states.map((state, index) => (
        <NavButton
          key={index}
          index={index}
          state={state}
          current={index === current}
          tabbable={index === at}
          label={labelOf(state, index + 1)}
          onGo={onGo}
          buttons={buttons}
        />
      ))}
    </nav>
  );
});
