import { isInsideHost } from "../host/bridge";
import { readLanguageHint } from "../i18n/languageHint";
import { applyStoredPreferences } from "../settings/boot";
import { hostRunsDemo } from "./hostStart";

// The page is built with the demo's welcome in each language (the same markup the app draws
// first), so the welcome shows as soon as the page is read, before React and the app have
// arrived. The app then takes the same elements over, and the clicks the early copy kept are
// made again once it has.

/** The template holding the welcome in one language. */
export const WELCOME_TEMPLATE_PREFIX = "vx-welcome-";
/** Marks the early copy, which the app replaces. */
export const EARLY_ATTRIBUTE = "data-early-welcome";

/** What was done on the early copy, for the app to do again once it has taken over. */
export interface EarlyHandover {
  /** Test ids of the controls clicked, in order. */
  readonly clicks: readonly string[];
  /** The test id of the early control with focus, if any. */
  readonly focused: string | null;
}

interface EarlyState extends EarlyHandover {
  clicks: string[];
  focused: string | null;
  stop(): void;
}

let early: EarlyState | null = null;

/**
 * Shows the built welcome of the language last in force when the page runs as the demo. Tells
 * whether it showed; inside the host it shows once the host has said it carries no service
 * (with a service the start-up checks decide the first screen), which the entry waits for too.
 */
export function showEarlyWelcome(doc: Document = document): boolean {
  // Built online, the copy lacks the offline notice the app would show.
  if (early || navigator.onLine === false) return false;
  if (isInsideHost()) {
    void hostRunsDemo().then((demo) => demo && drawEarlyWelcome(doc));
    return false;
  }
  return drawEarlyWelcome(doc);
}

function drawEarlyWelcome(doc: Document): boolean {
  if (early) return false;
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
  const restore: (() => void)[] = [];
  const control = (target: EventTarget | null) =>
    target instanceof Element ? target.closest(`[${EARLY_ATTRIBUTE}] button[data-testid]`) : null;
  const onClick = (event: Event) => {
    const button = control(event.target);
    const id = button?.getAttribute("data-testid");
    if (!button || !id) return;
    state.clicks.push(id);
    const before = button.getAttribute("aria-busy");
    restore.push(() =>
      before === null
        ? button.removeAttribute("aria-busy")
        : button.setAttribute("aria-busy", before),
    );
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
    for (const undo of restore.splice(0)) undo();
  };
  early = state;
  return true;
}

/**
 * Stops the early copy listening and puts its markup back as it was built, for the app to take
 * the elements over; null when it did not show. From here the app hears the clicks itself.
 */
export function handOverEarlyWelcome(): EarlyHandover | null {
  const taken = early;
  if (!taken) return null;
  early = null;
  taken.stop();
  return { clicks: taken.clicks, focused: taken.focused };
}

/** The app holds the elements the early copy showed: they are no longer marked as the copy. */
export function endEarlyWelcome(doc: Document = document): void {
  doc.querySelector(`[${EARLY_ATTRIBUTE}]`)?.removeAttribute(EARLY_ATTRIBUTE);
}

const nextTask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

/**
 * Once the app has drawn its welcome over the early copy: makes each click the copy took again
 * on the control of the same test id, in order. Focus stays where it was, or goes back to the
 * control that had it if the app had to draw its welcome afresh.
 */
export async function replayEarlyWelcome(
  handover: EarlyHandover,
  doc: Document = document,
): Promise<void> {
  endEarlyWelcome(doc);
  const find = (id: string) => doc.querySelector<HTMLElement>(`[data-testid="${CSS.escape(id)}"]`);
  if (handover.focused && (doc.activeElement === null || doc.activeElement === doc.body)) {
    find(handover.focused)?.focus();
  }
  for (const id of handover.clicks) {
    // Each click's screen settles before the next, which may need what it showed.
    await nextTask();
    find(id)?.click();
  }
}
