import { act, fireEvent, render, screen, within } from "@testing-library/react";
import type { Role } from "../frame/member";
import { I18nProvider } from "../i18n/I18nProvider";
import type { Locale } from "../i18n/locale";
import { HelpScreen } from "./HelpScreen";
import { WhatsNewScreen } from "./WhatsNewScreen";

beforeEach(() => localStorage.clear());

function inLocale(locale: Locale, ui: React.ReactElement) {
  return render(<I18nProvider initialLocale={locale}>{ui}</I18nProvider>);
}

describe("help", () => {
  it.each<[Role, string[]]>([
    ["student", ["student", "teacher", "admin"]],
    ["teacher", ["teacher", "student", "admin"]],
    ["school_admin", ["admin", "student", "teacher"]],
  ])("puts the %s's own section first", (role, order) => {
    inLocale("en", <HelpScreen role={role} />);
    const sections = screen
      .getAllByTestId(/^help-section-/)
      .map((element) => element.dataset.testid?.replace("help-section-", ""));
    expect(sections).toEqual(order);
  });

  it("saves, copies and deletes pilot feedback notes", async () => {
    const clipboard = vi.fn(async () => undefined);
    inLocale(
      "en",
      <HelpScreen
        role="student"
        clipboard={clipboard}
        now={() => Date.parse("2026-10-29T06:30:00Z")}
      />,
    );
    const notes = screen.getByTestId("feedback-notes");
    expect(within(notes).getByTestId("feedback-save")).toBeDisabled();
    expect(within(notes).queryByTestId("feedback-copy")).not.toBeInTheDocument();

    fireEvent.change(screen.getByTestId("feedback-text"), {
      target: { value: "  <b>Tabs</b> were slow  " },
    });
    fireEvent.click(screen.getByTestId("feedback-save"));
    fireEvent.change(screen.getByTestId("feedback-text"), { target: { value: "Second" } });
    fireEvent.click(screen.getByTestId("feedback-save"));
    expect(screen.getByTestId("feedback-text")).toHaveValue("");
    const list = screen.getByTestId("feedback-list");
    expect(list.querySelectorAll("li")).toHaveLength(2);
    expect(list.querySelector("b")).toBeNull();

    await act(async () => fireEvent.click(screen.getByTestId("feedback-copy")));
    expect(clipboard).toHaveBeenCalledWith(
      "2026-10-29 06:30  Second\n\n2026-10-29 06:30  <b>Tabs</b> were slow",
    );
    expect(notes).toHaveTextContent("Notes copied.");

    fireEvent.click(
      within(list.querySelectorAll("li")[0] as HTMLElement).getByRole("button", { name: "Delete" }),
    );
    expect(screen.getByTestId("feedback-list").querySelectorAll("li")).toHaveLength(1);
    expect(screen.getByTestId("feedback-list")).toHaveTextContent("<b>Tabs</b> were slow");
  });
});

describe("what's new", () => {
  it.each<[Locale, string]>([
    ["en", "29 October 2026"],
    ["mr", "29 ऑक्टोबर, 2026"],
  ])("heads each release with its long date in %s", (locale, newest) => {
    inLocale(locale, <WhatsNewScreen />);
    const releases = screen.getAllByTestId(/^release-/);
    expect(releases.map((element) => element.dataset.testid)).toEqual([
      "release-2026-10b",
      "release-2026-10a",
    ]);
    expect(within(releases[0]!).getByRole("heading")).toHaveTextContent(newest);
    expect(releases[0]!.querySelectorAll("li")).toHaveLength(6);
  });
});

describe("under the host's style policy", () => {
  it("renders the frame's own screens without style attributes or style elements", () => {
    const { container } = inLocale(
      "en",
      <>
        <HelpScreen role="teacher" />
        <WhatsNewScreen />
      </>,
    );
    fireEvent.change(screen.getByTestId("feedback-text"), { target: { value: "note" } });
    fireEvent.click(screen.getByTestId("feedback-save"));
    expect(container.querySelector("[style], style")).toBeNull();
  });
});
