import { isInsideHost } from "../host/bridge";
import { readLanguageHint } from "../i18n/languageHint";
import { applyStoredPreferences } from "../settings/boot";

// The page is built with the demo's welcome in each language (the same markup the app draws
// first), so the welcome shows as soon as the page is read, before React and the app have
// arrived. Clicks on it are kept and made again on the app's own welcome once it is drawn.

/** The template holding the welcome in one language. */
export const WELCOME_TEMPLATE_PREFIX = "vx-welcome-";
/** Marks the early copy, which the app replaces. */
export const EARLY_ATTRIBUTE = "data-early-welcome";

interface EarlyState {
  clicks: string[];
  /** The test id of the early control with focus, if any. */
  focused: string | null;
  stop(): void;
}

let early: EarlyState | null = null;

/**
 * Shows the built welcome of the language last in force when the page runs as the demo
 * (inside the host the start-up checks decide the first screen). Tells whether it showed.
 */
export function showEarlyWelcome(doc: Document = document): boolean {
  if (early || isInsideHost()) return false;
  const locale = readLanguageHint();
  const template = doc.getElementById(WELCOME_TEMPLATE_PREFIX + locale);
  const root = doc.getElementById("root");
  if (!(template instanceof HTMLTemplateElement) || !root) return false;
  applyStoredPreferences();
  doc.documentElement.lang = locale;
  const content = template.content.cloneNode(true) as DocumentFragment;
  content.firstElementChild?.setAttribute(EARLY_ATTRIBUTE, "");
  root.replaceChildren(content);

  const state: EarlyState = { clicks: [], focused: null, stop: () => undefined };
  const control = (target: EventTarget | null) =>
    target instanceof Element ? target.closest(`[${EARLY_ATTRIBUTE}] button[data-testid]`) : null;
  const onClick = (event: Event) => {
    const button = control(event.target);
    const id = button?.getAttribute("data-testid");
    if (!button || !id) return;
    state.clicks.push(id);
    button.setAttribute("aria-busy", "true");
  };
  const onFocus = (event: Event) => {
    state.focused = control(event.target)?.getAttribute("data-testid") ?? null;
  };
  doc.addEventListener("click", onClick, true);
  doc.addEventListener("focusin", onFocus, true);
  state.stop = () => {
    doc.removeEventListener("click", onClick, true);
    doc.removeEventListener("focusin", onFocus, true);
  };
  early = state;
  return true;
}

const nextTask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

/**
 * Once the app's welcome is drawn: makes each click the early copy took again on the control of
 * the same test id, in order, and gives focus back to the control that had it.
 */
export async function replayEarlyWelcome(doc: Document = document): Promise<void> {
  const taken = early;
  if (!taken) return;
  early = null;
  taken.stop();
  const find = (id: string) => doc.querySelector<HTMLElement>(`[data-testid="${CSS.escape(id)}"]`);
  if (taken.focused) find(taken.focused)?.focus();
  for (const id of taken.clicks) {
    // Each click's screen settles before the next, which may need what it showed.
    await nextTask();
    find(id)?.click();
  }
}
