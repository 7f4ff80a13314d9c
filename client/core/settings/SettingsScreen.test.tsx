import { act, fireEvent, render, screen } from "@testing-library/react";
import { I18nProvider } from "../i18n/I18nProvider";
import { APPEARANCE_KEY } from "./appearance";
import { READING_KEY } from "./reading";
import { SAVED_TOAST_MS, SettingsScreen } from "./SettingsScreen";
import type { SettingsDeps, SettingsScreenProps } from "./SettingsScreen";

// One colour-scheme query whose answer the test changes, as the operating system would.
function fakeColourScheme(initiallyDark: boolean) {
  let dark = initiallyDark;
  const listeners = new Set<(event: MediaQueryListEvent) => void>();
  const query = {
    get matches() {
      return dark;
    },
    media: "(prefers-color-scheme: dark)",
    addEventListener: (_type: string, listener: (event: MediaQueryListEvent) => void) =>
      listeners.add(listener),
    removeEventListener: (_type: string, listener: (event: MediaQueryListEvent) => void) =>
      listeners.delete(listener),
  };
  return {
    matchMedia: vi.fn(() => query as unknown as MediaQueryList),
    set(next: boolean) {
      dark = next;
      for (const listener of [...listeners]) listener({ matches: next } as MediaQueryListEvent);
    },
    listeners,
  };
}

const scheme = fakeColourScheme(true);

beforeAll(() => {
  Object.defineProperty(window, "matchMedia", { configurable: true, value: scheme.matchMedia });
});

beforeEach(() => {
  localStorage.clear();
  scheme.set(true);
});

afterEach(() => {
  vi.restoreAllMocks();
  vi.useRealTimers();
});

function renderSettings(
  props: Partial<SettingsScreenProps> = {},
  deps: Partial<SettingsDeps> = {},
) {
  const openWeb = vi.fn(deps.openWeb ?? (async () => undefined));
  const onSignOut = vi.fn();
  render(
    <I18nProvider initialLocale="en">
      <SettingsScreen
        deps={{ app: { platform: "linux", version: "1.0.0" }, openWeb }}
        member={{ role: "student", schoolId: "sch/1 a" }}
        onSignOut={onSignOut}
        {...props}
      />
    </I18nProvider>,
  );
  return { openWeb, onSignOut };
}

const theme = () => document.documentElement.getAttribute("data-theme");

describe("appearance", () => {
  it("follows the system while Match system is chosen, and stops with Light", () => {
    renderSettings();
    fireEvent.click(screen.getByTestId("appearance-system"));
    expect(theme()).toBe("dark");
    expect(localStorage.getItem(APPEARANCE_KEY)).toBe("system");

    act(() => scheme.set(false));
    expect(theme()).toBe("light");
    act(() => scheme.set(true));
    expect(theme()).toBe("dark");

    fireEvent.click(screen.getByTestId("appearance-light"));
    expect(theme()).toBe("light");
    expect(scheme.listeners.size).toBe(0);
    act(() => scheme.set(true));
    expect(theme()).toBe("light");
    expect(screen.getByTestId("appearance-light")).toBeChecked();
  });

  it("shows Settings saved for four seconds after a stored choice", () => {
    vi.useFakeTimers();
    renderSettings();
    fireEvent.click(screen.getByTestId("appearance-dark"));
    expect(theme()).toBe("dark");
    expect(screen.getByTestId("settings-saved")).toHaveTextContent("Settings saved");
    act(() => vi.advanceTimersByTime(SAVED_TOAST_MS - 1));
    expect(screen.queryByTestId("settings-saved")).toBeInTheDocument();
    act(() => vi.advanceTimersByTime(1));
    expect(screen.queryByTestId("settings-saved")).not.toBeInTheDocument();
  });

  it("still changes the theme but shows no toast when storage refuses the write", () => {
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    renderSettings();
    fireEvent.click(screen.getByTestId("appearance-dark"));
    expect(theme()).toBe("dark");
    expect(screen.getByTestId("appearance-dark")).toBeChecked();
    expect(screen.queryByTestId("settings-saved")).not.toBeInTheDocument();
  });
});

describe("the rest of the settings", () => {
  it("stores every reading change at once", () => {
    renderSettings();
    fireEvent.click(screen.getByTestId("reading-size-130"));
    fireEvent.click(screen.getByTestId("reading-contrast"));
    expect(JSON.parse(localStorage.getItem(READING_KEY) ?? "")).toEqual({
      size: 130,
      contrast: true,
    });
    expect(screen.getByTestId("reading-size-130")).toHaveAttribute("aria-pressed", "true");
  });

  it("opens My data for a student with the school id encoded, and offers a retry when it fails", async () => {
    let refuse = true;
    const { openWeb } = renderSettings(
      {},
      {
        openWeb: async () => {
          if (refuse) throw new Error("open: refused");
        },
      },
    );
    await act(async () => fireEvent.click(screen.getByTestId("settings-my-data")));
    expect(openWeb).toHaveBeenCalledWith("/privacy/schools/sch%2F1%20a?lang=en");
    expect(screen.getByRole("alert")).toHaveTextContent("You are offline");
    refuse = false;
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Try again" })));
    expect(openWeb).toHaveBeenCalledTimes(2);
    expect(screen.queryByRole("alert")).not.toBeInTheDocument();
  });

  it("says in the demo that the privacy pages are not part of it, not that it is offline", async () => {
    renderSettings({}, { openWeb: () => Promise.reject("demo mode") });
    await act(async () => fireEvent.click(screen.getByTestId("settings-my-data")));
    expect(screen.getByTestId("web-not-in-demo")).toBeInTheDocument();
    expect(screen.queryByText(/You are offline/)).not.toBeInTheDocument();
  });

  it("offers My data to students only, and shows the version and sign-out", () => {
    const { onSignOut } = renderSettings({ member: { role: "teacher", schoolId: "s1" } });
    expect(screen.queryByTestId("settings-my-data")).not.toBeInTheDocument();
    expect(screen.getByTestId("settings-version")).toHaveTextContent("Version 1.0.0 (linux)");
    expect(document.body.querySelector("[style], style")).toBeNull();
    fireEvent.click(screen.getByTestId("sign-out"));
    expect(onSignOut).toHaveBeenCalledTimes(1);
  });
});
