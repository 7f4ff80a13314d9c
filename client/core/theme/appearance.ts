export type Appearance = "light" | "dark" | "system";
export type Theme = "light" | "dark";

export const DARK_SCHEME_QUERY = "(prefers-color-scheme: dark)";

export interface ThemeEnvironment {
  root: HTMLElement;
  matchMedia?: ((query: string) => MediaQueryList) | undefined;
  requestFrame: (callback: () => void) => void;
}

export interface AppearanceController {
  /** Applies an appearance and returns the theme now in force. */
  apply(mode: Appearance): Theme;
  /** Stops following the system preference; leaves the current theme in place. */
  dispose(): void;
}

export function createAppearanceController(env: ThemeEnvironment): AppearanceController {
  const { root, requestFrame } = env;
  let switchGeneration = 0;
  let unfollow: (() => void) | null = null;

  // Transitions stay off until two frames after the newest switch: the first frame paints the
  // new colours, the second lets transitions resume from them instead of from the old ones.
  const setTheme = (theme: Theme): Theme => {
    const generation = ++switchGeneration;
    root.setAttribute("data-theme-switching", "");
    root.setAttribute("data-theme", theme);
    requestFrame(() =>
      requestFrame(() => {
        if (generation === switchGeneration) root.removeAttribute("data-theme-switching");
      }),
    );
    return theme;
  };

  const stopFollowing = () => {
    unfollow?.();
    unfollow = null;
  };

  const apply = (mode: Appearance): Theme => {
    stopFollowing();
    if (mode !== "system") return setTheme(mode === "dark" ? "dark" : "light");

    const query = env.matchMedia?.(DARK_SCHEME_QUERY);
    if (!query) return setTheme("light");
    const onChange = (event: MediaQueryListEvent) => setTheme(event.matches ? "dark" : "light");
    query.addEventListener("change", onChange);
    unfollow = () => query.removeEventListener("change", onChange);
    return setTheme(query.matches ? "dark" : "light");
  };

  return { apply, dispose: stopFollowing };
}
