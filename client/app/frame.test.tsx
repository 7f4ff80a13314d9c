import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { AppFrame } from "../core/frame/AppFrame";
import type { AppFrameProps } from "../core/frame/AppFrame";
import type { Member } from "../core/frame/member";
import type { ScreenProps } from "../core/frame/RouteScreen";
import {
  ADMIN,
  fakeDeps,
  manualConnectivity,
  profileOf,
  renderInEnglish,
  STUDENT,
  TEACHER,
  withScreens,
} from "../core/frame/testing/fixtures";
import type { FakeDepsOptions, TestScreens } from "../core/frame/testing/fixtures";
import { fail, ok } from "../core/result";
import type { Notification } from "../core/service";
import { hideLogo, setLogoFile } from "../demo/school/profile";
import { demoFacades, pngOf, SCHOOL } from "../demo/school/testing";
import { demoStorage } from "../demo/storage/storage";
import { appRoutes } from "./routes";

// The frame as the app composes it: every role's own destinations, with only the screens a test
// gives; the others show their placeholders.
function renderFrame(
  member: Member,
  { screens, ...props }: Partial<AppFrameProps> & { screens?: TestScreens } = {},
  options: FakeDepsOptions = {},
) {
  const fake = fakeDeps(options);
  const onSwitchSchool = vi.fn();
  const onSignOut = vi.fn();
  const view = renderInEnglish(
    <AppFrame
      deps={fake.deps}
      member={member}
      canSwitch={false}
      onSwitchSchool={onSwitchSchool}
      onSignOut={onSignOut}
      routes={withScreens(appRoutes, screens)}
      {...props}
    />,
  );
  return { ...fake, ...view, onSwitchSchool, onSignOut };
}

/** Each list of the sidebar by its label, with the entries' test ids (hidden sections included). */
function sidebarLists(): Record<string, string[]> {
  const lists: Record<string, string[]> = {};
  for (const list of screen.getByTestId("sidebar").querySelectorAll("ul")) {
    const ids = [...list.querySelectorAll("button")].map((button) => button.dataset.testid ?? "");
    lists[list.getAttribute("aria-label") ?? ""] = ids;
  }
  return lists;
}

function accountTrigger(): HTMLElement {
  const [trigger] = within(screen.getByRole("group", { name: "Account menu" })).getAllByRole(
    "button",
  );
  if (!trigger) throw new Error("no account menu trigger");
  return trigger;
}

function placeholderName(): string | null {
  return screen.queryByTestId("route-placeholder")?.querySelector("h1")?.textContent ?? null;
}

beforeEach(() => {
  localStorage.clear();
});

describe("the sidebar of each role", () => {
  it.each<[string, Member, Record<string, string[]>]>([
    [
      "student",
      STUDENT,
      {
        Workspace: ["nav-home", "nav-practice", "nav-tests", "nav-results"],
        More: [
          "nav-practicals",
          "nav-journal",
          "nav-videos",
          "nav-bookmarks",
          "nav-notifications",
          "nav-settings",
        ],
        Help: ["nav-help", "nav-shortcuts"],
      },
    ],
    [
      "teacher who authors",
      TEACHER,
      {
        Workspace: ["nav-home", "nav-announce"],
        "My classes": ["nav-practicals", "nav-heatmap"],
        "Tests & marking": ["nav-tests", "nav-papers"],
        Content: ["nav-questions", "nav-library", "nav-gallery"],
        More: ["nav-notifications", "nav-settings"],
        Help: ["nav-help", "nav-shortcuts"],
      },
    ],
    [
      "teacher without authoring",
      { ...TEACHER, capabilities: ["content.review"] },
      {
        Workspace: ["nav-home", "nav-announce"],
        "My classes": ["nav-practicals", "nav-heatmap"],
        "Tests & marking": ["nav-tests"],
        Content: ["nav-questions", "nav-gallery"],
        More: ["nav-notifications", "nav-settings"],
        Help: ["nav-help", "nav-shortcuts"],
      },
    ],
    [
      "school admin",
      ADMIN,
      {
        Workspace: ["nav-home", "nav-announce"],
        People: ["nav-people", "nav-classes", "nav-roster", "nav-consent"],
        "Marks & reports": ["nav-assessments", "nav-reports"],
        Content: ["nav-gallery"],
        "School setup": ["nav-years", "nav-privacy", "nav-schoolProfile", "nav-schoolSettings"],
        More: ["nav-notifications", "nav-settings"],
        Help: ["nav-help", "nav-shortcuts"],
      },
    ],
  ])("%s", async (_name, member, lists) => {
    renderFrame(member);
    expect(sidebarLists()).toEqual(lists);
    expect(Object.keys(sidebarLists())).toEqual(Object.keys(lists));
    await screen.findByText("Asha Patil");
  });

  it("marks the entry of a related route current and opens its section", async () => {
    renderFrame(TEACHER, {
      initialRoute: { name: "gradeAttempt", params: { assignmentId: "a1", membershipId: "m1" } },
    });
    expect(screen.getByTestId("nav-tests")).toHaveAttribute("aria-current", "page");
    expect(screen.getByTestId("nav-group-marking")).toHaveAttribute("data-open", "true");
    expect(screen.getByTestId("nav-group-bank")).toHaveAttribute("data-open", "false");
    expect(placeholderName()).toBe("Marking one student");
    await screen.findByText("Asha Patil");
  });
});

describe("routes", () => {
  it("navigates from the sidebar and names the destination of a screen not built yet", async () => {
    renderFrame(STUDENT);
    expect(placeholderName()).toBe("Home");
    fireEvent.click(screen.getByTestId("nav-results"));
    expect(placeholderName()).toBe("Progress");
    expect(screen.getByTestId("nav-results")).toHaveAttribute("aria-current", "page");
    expect(screen.getByTestId("nav-home")).not.toHaveAttribute("aria-current");
    expect(screen.getByTestId("route-placeholder")).toHaveTextContent(
      "Progress is not part of this version yet.",
    );
    await screen.findByText("Asha Patil");
  });

  it("opens home for a route the role does not have", async () => {
    renderFrame(STUDENT, { initialRoute: { name: "people" } });
    expect(screen.getByTestId("route-placeholder")).toHaveAttribute("data-route", "home");
    await screen.findByText("Asha Patil");
  });

  it("shows a built screen with its route and lets it navigate", async () => {
    function Practice({ route, navigate }: ScreenProps) {
      return (
        <button
          type="button"
          onClick={() => navigate({ name: "exam", params: { attemptId: "x1" } })}
        >
          practice {route.name}
        </button>
      );
    }
    renderFrame(STUDENT, {
      initialRoute: { name: "practice" },
      screens: { student: { practice: Practice } },
    });
    fireEvent.click(screen.getByRole("button", { name: "practice practice" }));
    expect(placeholderName()).toBe("Test");
    await screen.findByText("Asha Patil");
  });

  it("hides the frame and its shortcuts while a test runs in exam mode", async () => {
    renderFrame(
      STUDENT,
      {
        initialRoute: { name: "exam", params: { attemptId: "x1", examMode: true } },
      },
      { demo: true },
    );
    expect(screen.queryByTestId("sidebar")).toBeNull();
    expect(screen.queryByTestId("appbar")).toBeNull();
    expect(screen.getByTestId("demo-mark")).toBeInTheDocument();
    fireEvent.keyDown(window, { key: "2", ctrlKey: true });
    expect(placeholderName()).toBe("Test");
    await act(async () => undefined);
  });

  it("a screen that fails shows the error with Try again inside the frame", async () => {
    const consoleError = vi.spyOn(console, "error").mockImplementation(() => undefined);
    let broken = true;
    function Practice() {
      if (broken) throw new TypeError("Cannot read properties of null (reading 'trim')");
      return <p>practice works</p>;
    }
    renderFrame(STUDENT, {
      initialRoute: { name: "practice" },
      screens: { student: { practice: Practice } },
    });
    const notice = screen.getByTestId("screen-error");
    expect(notice).toHaveTextContent("Something went wrong. Try again later.");
    expect(screen.getByTestId("sidebar")).toBeInTheDocument();
    expect(screen.getByTestId("appbar")).toBeInTheDocument();

    broken = false;
    fireEvent.click(within(notice).getByRole("button", { name: "Try again" }));
    expect(screen.getByText("practice works")).toBeInTheDocument();

    // A failure stays with its route: another route shows its own screen.
    broken = true;
    fireEvent.click(screen.getByTestId("nav-home"));
    fireEvent.click(screen.getByTestId("nav-practice"));
    expect(screen.getByTestId("screen-error")).toBeInTheDocument();
    fireEvent.click(screen.getByTestId("nav-results"));
    expect(placeholderName()).toBe("Progress");
    await screen.findByText("Asha Patil");
    consoleError.mockRestore();
  });

  it("keeps authoring screens from a teacher without authoring rights", async () => {
    renderFrame({ ...TEACHER, capabilities: [] }, { initialRoute: { name: "library" } });
    expect(screen.getByTestId("teacher-authoring-denied")).toHaveTextContent(
      "Your role cannot open this section.",
    );
    fireEvent.click(screen.getByTestId("teacher-authoring-home"));
    expect(placeholderName()).toBe("Home");
    await screen.findByText("Asha Patil");
  });

  it("follows the caller's route when it keeps the route itself", async () => {
    const onNavigate = vi.fn();
    const { rerender, deps } = renderFrame(TEACHER, { route: { name: "tests" }, onNavigate });
    fireEvent.click(screen.getByTestId("nav-heatmap"));
    expect(onNavigate).toHaveBeenCalledWith({ name: "heatmap" });
    expect(placeholderName()).toBe("Class tests");
    rerender(
      <AppFrame
        deps={deps}
        member={TEACHER}
        canSwitch={false}
        route={{ name: "heatmap" }}
        onNavigate={onNavigate}
        routes={withScreens(appRoutes)}
        onSwitchSchool={() => undefined}
        onSignOut={() => undefined}
      />,
    );
    expect(placeholderName()).toBe("Class heatmap");
    await screen.findByText("Asha Patil");
  });
});

describe("the command palette", () => {
  it("filters by label and runs the selected command by keyboard", async () => {
    renderFrame(STUDENT);
    fireEvent.keyDown(window, { key: "k", ctrlKey: true });
    const palette = screen.getByTestId("command-palette");
    const search = within(palette).getByRole("combobox");
    expect(search).toHaveFocus();
    expect(within(palette).getAllByRole("option")[0]).toHaveAttribute("data-testid", "cmd-home");

    fireEvent.change(search, { target: { value: "  PRACT " } });
    const shown = within(palette)
      .getAllByRole("option")
      .map((option) => option.dataset.testid);
    expect(shown).toEqual(["cmd-practice", "cmd-practicals", "cmd-journal"]);
    expect(screen.getByTestId("cmd-practice")).toHaveAttribute("aria-selected", "true");

    fireEvent.keyDown(search, { key: "ArrowDown" });
    fireEvent.keyDown(search, { key: "ArrowDown" });
    fireEvent.keyDown(search, { key: "ArrowDown" });
    expect(screen.getByTestId("cmd-journal")).toHaveAttribute("aria-selected", "true");
    fireEvent.keyDown(search, { key: "ArrowUp" });
    expect(screen.getByTestId("cmd-practicals")).toHaveAttribute("aria-selected", "true");

    fireEvent.keyDown(search, { key: "Enter" });
    expect(screen.queryByTestId("command-palette")).toBeNull();
    expect(placeholderName()).toBe("Practicals");
    await screen.findByText("Asha Patil");
  });

  it("leaves Enter and Escape to an input method while it composes a word", async () => {
    renderFrame(STUDENT);
    fireEvent.keyDown(window, { key: "k", ctrlKey: true });
    const search = screen.getByRole("combobox");
    fireEvent.keyDown(search, { key: "Enter", isComposing: true });
    fireEvent.keyDown(search, { key: "Enter", keyCode: 229 });
    fireEvent.keyDown(search, { key: "Escape", isComposing: true });
    expect(screen.getByTestId("command-palette")).toBeInTheDocument();
    expect(placeholderName()).toBe("Home");
    fireEvent.keyDown(search, { key: "Enter" });
    expect(screen.queryByTestId("command-palette")).toBeNull();
    await screen.findByText("Asha Patil");
  });

  it("says when nothing matches, and closes on Escape", async () => {
    renderFrame(STUDENT);
    fireEvent.click(screen.getByTestId("palette-trigger"));
    fireEvent.change(screen.getByRole("combobox"), { target: { value: "zebra" } });
    expect(screen.getByText("No matching commands.")).toBeInTheDocument();
    expect(screen.queryAllByRole("option")).toHaveLength(0);
    fireEvent.keyDown(screen.getByRole("combobox"), { key: "Enter" });
    expect(screen.getByTestId("command-palette")).toBeInTheDocument();
    fireEvent.keyDown(screen.getByRole("combobox"), { key: "Escape" });
    expect(screen.queryByTestId("command-palette")).toBeNull();
    await screen.findByText("Asha Patil");
  });

  it("runs actions: language, shortcuts help and sign-out", async () => {
    const onChooseLocale = vi.fn();
    const { onSignOut } = renderFrame(ADMIN, { onChooseLocale });
    const runFromPalette = (query: string) => {
      fireEvent.click(screen.getByTestId("palette-trigger"));
      fireEvent.change(screen.getByRole("combobox"), { target: { value: query } });
      fireEvent.keyDown(screen.getByRole("combobox"), { key: "Enter" });
    };
    runFromPalette("switch language");
    expect(onChooseLocale).toHaveBeenCalledWith("mr");
    runFromPalette("keyboard");
    expect(screen.getByTestId("shortcuts-help")).toBeInTheDocument();
    fireEvent.click(
      within(screen.getByTestId("shortcuts-help")).getByRole("button", { name: "Close" }),
    );
    runFromPalette("sign out");
    expect(onSignOut).toHaveBeenCalledTimes(1);
    await screen.findByText("Asha Patil");
  });
});

describe("keyboard shortcuts", () => {
  function Notes() {
    return (
      <label>
        Notes
        <textarea />
      </label>
    );
  }

  it("run commands with Control on Linux and leave typing alone", async () => {
    renderFrame(TEACHER, { screens: { teacher: { home: Notes } } });
    const notes = screen.getByRole("textbox", { name: "Notes" });

    // "?" is a character in a field.
    expect(fireEvent.keyDown(notes, { key: "?", shiftKey: true })).toBe(true);
    expect(screen.queryByTestId("shortcuts-help")).toBeNull();
    // Ctrl+Shift+V pastes as plain text in the field; it is not the gallery.
    expect(fireEvent.keyDown(notes, { key: "V", ctrlKey: true, shiftKey: true })).toBe(true);
    expect(screen.getByRole("textbox", { name: "Notes" })).toBeInTheDocument();

    // Mod+K opens the palette from a field too.
    expect(fireEvent.keyDown(notes, { key: "k", ctrlKey: true })).toBe(false);
    expect(screen.getByTestId("command-palette")).toBeInTheDocument();
    // No shortcut runs while a dialog is open.
    fireEvent.keyDown(window, { key: "2", ctrlKey: true });
    expect(screen.queryByTestId("route-placeholder")).toBeNull();
    fireEvent.keyDown(screen.getByRole("combobox"), { key: "Escape" });

    expect(fireEvent.keyDown(document.body, { key: "V", ctrlKey: true, shiftKey: true })).toBe(
      false,
    );
    expect(placeholderName()).toBe("Video gallery");
    fireEvent.keyDown(document.body, { key: "2", ctrlKey: true });
    expect(placeholderName()).toBe("Class tests");
    fireEvent.keyDown(document.body, { key: "2", metaKey: true });
    fireEvent.keyDown(document.body, { key: ",", ctrlKey: true });
    expect(placeholderName()).toBe("Settings");
    fireEvent.keyDown(document.body, { key: "?", shiftKey: true });
    expect(screen.getByTestId("shortcuts-help")).toHaveTextContent("Search commandsCtrl+K");
    await screen.findByText("Asha Patil");
  });

  // Outside the host the demo calls itself "macos"; the keys are those of the browser's machine.
  it.each([
    ["a Mac", "MacIntel", "⌘+K", { metaKey: true }, { ctrlKey: true }],
    ["Linux", "Linux x86_64", "Ctrl+K", { ctrlKey: true }, { metaKey: true }],
  ])("on %s use its own modifier and show it", async (_name, platform, shown, mod, other) => {
    const machine = vi.spyOn(navigator, "platform", "get").mockReturnValue(platform);
    renderFrame(STUDENT, {}, { platform: "macos" });
    expect(screen.getByTestId("palette-trigger")).toHaveTextContent(shown);
    fireEvent.keyDown(document.body, { key: "2", ...other });
    expect(placeholderName()).toBe("Home");
    fireEvent.keyDown(document.body, { key: "2", ...mod });
    expect(placeholderName()).toBe("Progress");
    await screen.findByText("Asha Patil");
    machine.mockRestore();
  });

  it("reach the palette with a Marathi InScript layout, by the key's place", async () => {
    renderFrame(STUDENT);
    fireEvent.keyDown(document.body, { key: "क", code: "KeyK", ctrlKey: true });
    expect(screen.getByTestId("command-palette")).toBeInTheDocument();
    await screen.findByText("Asha Patil");
  });

  it("ignore a key that a screen already handled", async () => {
    function Grid() {
      return (
        <div tabIndex={0} data-testid="grid" onKeyDown={(event) => event.preventDefault()}>
          grid
        </div>
      );
    }
    renderFrame(STUDENT, { screens: { student: { home: Grid } } });
    fireEvent.keyDown(screen.getByTestId("grid"), { key: "2", ctrlKey: true });
    expect(screen.getByTestId("grid")).toBeInTheDocument();
    await screen.findByText("Asha Patil");
  });
});

describe("the offline banner", () => {
  it("follows the connectivity signal", async () => {
    const connectivity = manualConnectivity(false);
    renderFrame(STUDENT, {}, { connectivity });
    expect(screen.getByTestId("offline-banner")).toHaveTextContent(
      "Offline. Answers stay on this computer until the connection returns.",
    );
    act(() => connectivity.set(true));
    expect(screen.queryByTestId("offline-banner")).toBeNull();
    act(() => connectivity.set(false));
    expect(screen.getAllByTestId("offline-banner")).toHaveLength(1);
    await screen.findByText("Asha Patil");
  });
});

describe("the sidebar form", () => {
  it.each([
    ["rail", "rail"],
    ["full", "full"],
    ["collapsed", "full"],
  ])("starts from the stored %j as %s and stores the toggle", async (stored, form) => {
    localStorage.setItem("vx-desktop-sidebar", stored);
    renderFrame(STUDENT);
    expect(screen.getByTestId("sidebar")).toHaveAttribute("data-form", form);
    fireEvent.click(screen.getByTestId("sidebar-toggle"));
    const toggled = form === "rail" ? "full" : "rail";
    expect(screen.getByTestId("sidebar")).toHaveAttribute("data-form", toggled);
    expect(localStorage.getItem("vx-desktop-sidebar")).toBe(toggled);
    await screen.findByTestId("account-menu");
  });

  it("shows labels as tooltips and the workspace as school and role in the rail", async () => {
    localStorage.setItem("vx-desktop-sidebar", "rail");
    renderFrame(STUDENT);
    expect(screen.getByTestId("nav-practice")).toHaveAttribute("title", "Practice");
    expect(screen.getByTestId("workspace-context")).toHaveAttribute(
      "title",
      "Sahyadri Junior College · Student",
    );
    await screen.findByTestId("account-menu");
  });
});

describe("the account menu and top bar", () => {
  it("shows the account and runs the menu's commands", async () => {
    const { onSwitchSchool, onSignOut } = renderFrame(TEACHER, { canSwitch: true });
    const trigger = accountTrigger();
    await within(trigger).findByText("Asha Patil");
    expect(trigger).toHaveTextContent("AP");
    expect(trigger).toHaveTextContent("asha.patil");

    fireEvent.click(trigger);
    const menu = screen.getByRole("menu");
    expect(menu.parentElement).toHaveTextContent("Sahyadri Junior CollegeTeacher");
    expect(
      within(menu)
        .getAllByRole("menuitem")
        .map((item) => item.dataset.testid),
    ).toEqual(["menu-settings", "menu-switchSchool", "menu-signOut"]);
    fireEvent.keyDown(menu, { key: "Escape" });
    expect(screen.queryByRole("menu")).toBeNull();

    fireEvent.click(trigger);
    fireEvent.click(screen.getByTestId("menu-switchSchool"));
    expect(onSwitchSchool).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole("menu")).toBeNull();

    fireEvent.click(trigger);
    fireEvent.mouseDown(document.body);
    expect(screen.queryByRole("menu")).toBeNull();
    fireEvent.click(trigger);
    fireEvent.click(screen.getByTestId("menu-signOut"));
    expect(onSignOut).toHaveBeenCalledTimes(1);

    fireEvent.click(screen.getByTestId("workspace-context"));
    expect(onSwitchSchool).toHaveBeenCalledTimes(2);
  });

  it("keeps the role label when the account cannot be read", async () => {
    const { me } = renderFrame(TEACHER, {}, { account: async () => fail(null, null) });
    await waitFor(() => expect(me).toHaveBeenCalled());
    expect(accountTrigger()).toHaveTextContent("Teacher");
  });

  it("counts unread notifications of this school only and reads them on every navigation", async () => {
    const note = (id: string, schoolId: string, readAt: string | null): Notification => ({
      id,
      schoolId,
      kind: "assignment_published",
      params: {},
      createdAt: "2026-01-01T00:00:00Z",
      readAt,
    });
    const notifications = [
      ...Array.from({ length: 12 }, (_, index) => note(`n${index}`, "s1", null)),
      note("other", "s2", null),
      note("read", "s1", "2026-01-02T00:00:00Z"),
    ];
    const { list } = renderFrame(STUDENT, {}, { notifications: async () => ok({ notifications }) });
    expect(await screen.findByTestId("appbar-unread")).toHaveTextContent("9+");
    expect(screen.getByTestId("appbar-notifications")).toHaveAccessibleName(
      "Notifications, 12 unread",
    );
    fireEvent.click(screen.getByTestId("appbar-notifications"));
    expect(placeholderName()).toBe("Notifications");
    await waitFor(() => expect(list).toHaveBeenCalledTimes(2));
  });

  it("cycles the appearance from the top bar", async () => {
    renderFrame(STUDENT);
    const theme = screen.getByTestId("appbar-theme");
    expect(theme).toHaveAccessibleName("Theme: Light. Switch to Dark");
    fireEvent.click(theme);
    expect(localStorage.getItem("vx-desktop-appearance")).toBe("dark");
    expect(document.documentElement.getAttribute("data-theme")).toBe("dark");
    expect(theme).toHaveAccessibleName("Theme: Dark. Switch to Match system");
    fireEvent.click(theme);
    fireEvent.click(theme);
    expect(theme).toHaveAccessibleName("Theme: Light. Switch to Dark");
    await screen.findByText("Asha Patil");
  });
});

describe("demo mode and service texts", () => {
  it.each([true, false])("shows the demo mark only in demo mode (%s)", async (demo) => {
    renderFrame(ADMIN, {}, { demo });
    expect(screen.queryAllByTestId("demo-mark")).toHaveLength(demo ? 1 : 0);
    await screen.findByText("Asha Patil");
  });

  it("renders names from the service as text, never as markup", async () => {
    const hostile = '<img src="x" onerror="alert(1)">';
    renderFrame(
      STUDENT,
      {},
      {
        profile: async () => ok(profileOf({ displayName: hostile })),
        account: async () =>
          ok({
            appUserId: "u1",
            accountKind: "student",
            displayName: `<b>Ravi</b> ${hostile}`,
            username: "<i>ravi</i>",
            preferredLocale: null,
            gate: null,
            consentState: null,
            currentNoticeId: null,
            memberships: [],
          }),
      },
    );
    await screen.findByText(hostile);
    expect(await screen.findByText(`<b>Ravi</b> ${hostile}`)).toBeInTheDocument();
    expect(document.querySelector("img, b, i")).toBeNull();
  });
});

describe("the school brand", () => {
  it("shows the profile's short name and logo, and initials when the logo fails", async () => {
    const { images } = renderFrame(
      STUDENT,
      {},
      {
        profile: async () =>
          ok(
            profileOf({
              shortName: "SJC",
              logo: {
                url: "https://files.example/logo.png",
                expiresAt: "2099-01-01T00:00:00Z",
                contentType: "image/png",
                width: 64,
                height: 64,
              },
            }),
          ),
      },
    );
    await waitFor(() =>
      expect(screen.getByRole("img", { name: "Sahyadri Junior College logo" })).toHaveAttribute(
        "src",
        "local:https://files.example/logo.png",
      ),
    );
    const logo = screen.getByRole("img", { name: "Sahyadri Junior College logo" });
    expect(screen.getByTestId("workspace-context")).toHaveTextContent("SJC");
    expect(images.src).toHaveBeenCalledWith("https://files.example/logo.png");

    fireEvent.error(logo);
    expect(screen.getByTestId("school-initials")).toHaveTextContent("SJ");
  });

  it("shows the initials and never loads a logo the platform has hidden", async () => {
    const school = demoFacades();
    const key = `profile/${SCHOOL}/logo.png`;
    demoStorage(school.world).put(key, "image/png", await pngOf(64, 64));
    setLogoFile(school.world, key);
    hideLogo(school.world, "Reported as another school's emblem.");
    const { images } = renderFrame(
      { ...STUDENT, schoolId: SCHOOL },
      {},
      { profile: (id) => school.student.media.profile.get(id) },
    );
    // The short name comes only with the profile, whose logo is still set but hidden.
    await waitFor(() =>
      expect(screen.getByTestId("workspace-context")).toHaveTextContent("Sahyadri JC"),
    );
    // Lets a logo load the brand may have started come through before looking.
    await act(async () => {});
    expect(screen.getByTestId("school-initials")).toHaveTextContent("SJ");
    expect(images.src).not.toHaveBeenCalled();
  });

  it("keeps the school name when the profile cannot be read", async () => {
    const { profile } = renderFrame(
      STUDENT,
      {},
      { profile: async () => fail("INTERNAL_ERROR", 500) },
    );
    await waitFor(() => expect(profile).toHaveBeenCalledWith("s1"));
    expect(screen.getByTestId("workspace-context")).toHaveTextContent("Sahyadri Junior College");
    expect(screen.getByTestId("school-initials")).toHaveTextContent("SJ");
  });
});
