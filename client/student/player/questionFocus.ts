import { useCallback, useEffect, useRef, useState } from "react";
import type { RefObject } from "react";

const fields = "input:not([disabled]), textarea:not([disabled]), select:not([disabled])";

// The question's own input takes the focus (in a radio group the chosen option, as Tab would
// give it); with every input locked, its heading does, so the focus never falls to the page.
export function focusQuestion(root: HTMLElement | null, index: number): void {
  const view = root?.querySelector<HTMLElement>(`[data-testid="question-${index}"]`);
  if (!view) return;
  const inputs = [...view.querySelectorAll<HTMLElement>(fields)];
  const chosen = inputs.find(
    (f) => f instanceof HTMLInputElement && f.type === "radio" && f.checked,
  );
  const target = chosen ?? inputs[0] ?? view.querySelector<HTMLElement>("h2");
  target?.focus();
}

/**
 * Moving to a question, and opening the player, put the focus on the question's input. Returns
 * what asks for that; it acts once the question is drawn.
 */
export function useQuestionFocus(root: RefObject<HTMLElement | null>, current: number) {
  const [request, setRequest] = useState(0);
  const served = useRef(-1);
  useEffect(() => {
    if (served.current === request) return;
    served.current = request;
    focusQuestion(root.current, current);
  }, [request, current, root]);
  return useCallback(() => setRequest((n) => n + 1), []);
}
