import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { I18nProvider } from "../i18n/I18nProvider";
import { fail, ok } from "../result";
import type { Result } from "../result";
import type { Announcement, Classroom, NewAnnouncement } from "../service";
import { deferred } from "../ui/testing/deferred";
import { AnnounceScreen } from "./AnnounceScreen";
import type { AnnounceScreenProps } from "./AnnounceScreen";

const NOW = Date.parse("2026-10-29T06:30:00.000Z");

const room = (id: string, name: string, teachers: string[]): Classroom => ({
  id,
  academicYearId: "y1",
  name,
  standard: 11,
  medium: "en",
  teacherMembershipIds: teachers,
});

const ROOMS = [room("c1", "XI-A", ["m-t"]), room("c2", "XII-A", ["m-other"])];

const SHOWN: Announcement = {
  id: "a1",
  classroomId: "c1",
  text: { en: "Lab on Friday", mr: "शुक्रवारी प्रयोगशाळा" },
  createdAt: "2026-10-27T06:30:00.000Z",
  expiresAt: "2026-11-01T06:30:00.000Z",
};
const ENDED: Announcement = {
  ...SHOWN,
  id: "a2",
  text: { en: "<script>alert(1)</script>", mr: null },
  expiresAt: "2026-10-28T06:30:00.000Z",
};

type Posting = AnnounceScreenProps["api"]["teacher"];

// The member's role's group reads and posts; the other role's group must stay untouched.
function renderAnnounce(
  post?: Posting["postAnnouncement"],
  role: "teacher" | "school_admin" = "teacher",
) {
  const posted: NewAnnouncement[] = [];
  const group = () => ({
    classrooms: vi.fn(async () => ok(ROOMS)),
    postAnnouncement: vi.fn<Posting["postAnnouncement"]>(
      post ??
        (async (_school, classroomId, request) => {
          posted.push(request);
          return ok({ ...SHOWN, id: "new", classroomId, text: request.text });
        }),
    ),
  });
  const own = group();
  const other = group();
  const announcements = vi.fn(async () => ok([SHOWN, ENDED]));
  const api = {
    teacher: role === "teacher" ? own : other,
    schoolAdmin: role === "school_admin" ? own : other,
    notifications: { announcements },
  };
  render(
    <I18nProvider initialLocale="en">
      <AnnounceScreen
        api={api}
        now={() => NOW}
        member={{ role, schoolId: "s1", schoolName: "Sahyadri", membershipId: "m-t" }}
      />
    </I18nProvider>,
  );
  const deps = { classrooms: own.classrooms, announcements, post: own.postAnnouncement };
  return { deps, other, posted };
}

async function fill(values: { classroomId?: string; days?: string; en?: string; mr?: string }) {
  const select = await screen.findByTestId("announce-class");
  if (values.classroomId !== undefined)
    fireEvent.change(select, { target: { value: values.classroomId } });
  if (values.days !== undefined)
    fireEvent.change(screen.getByTestId("announce-days"), { target: { value: values.days } });
  if (values.en !== undefined)
    fireEvent.change(screen.getByTestId("announce-en"), { target: { value: values.en } });
  if (values.mr !== undefined)
    fireEvent.change(screen.getByTestId("announce-mr"), { target: { value: values.mr } });
}

describe("composing an announcement", () => {
  it("offers a teacher only her classes and lists the chosen class's announcements as text", async () => {
    const { deps } = renderAnnounce();
    const select = await screen.findByTestId("announce-class");
    expect(
      within(select)
        .getAllByRole("option")
        .map((o) => o.textContent),
    ).toEqual(["Choose…", "XI-A"]);
    expect(deps.announcements).not.toHaveBeenCalled();

    await fill({ classroomId: "c1" });
    const list = await screen.findByTestId("announcement-list");
    expect(deps.announcements).toHaveBeenCalledWith("s1", "c1");
    expect(within(list).getByTestId("announcement-a1")).toHaveTextContent("Showing");
    expect(
      within(list).getByTestId("announcement-a1").querySelector('[lang="mr"]'),
    ).toHaveTextContent("शुक्रवारी प्रयोगशाळा");
    const ended = within(list).getByTestId("announcement-a2");
    expect(ended).toHaveTextContent("Ended");
    expect(ended).toHaveTextContent("<script>alert(1)</script>");
    expect(ended.querySelector("script")).toBeNull();
  });

  it.each([
    ["a teacher", "teacher", ["Choose…", "XI-A"]],
    ["an admin", "school_admin", ["Choose…", "XI-A", "XII-A"]],
  ] as const)("reads and posts through %s's own group", async (_label, role, offered) => {
    const { deps, other, posted } = renderAnnounce(undefined, role);
    const select = await screen.findByTestId("announce-class");
    expect(
      within(select)
        .getAllByRole("option")
        .map((o) => o.textContent),
    ).toEqual(offered);
    await fill({ classroomId: "c1", en: "Hello" });
    await act(async () => fireEvent.click(screen.getByTestId("announce-post")));
    expect(posted).toHaveLength(1);
    expect(deps.post).toHaveBeenCalledWith("s1", "c1", posted[0]);
    expect(other.classrooms).not.toHaveBeenCalled();
    expect(other.postAnnouncement).not.toHaveBeenCalled();
  });

  type Fields = { classroomId?: string; days?: string; en?: string; mr?: string };
  it.each<[string, Fields, string]>([
    [
      "an invalid period",
      { classroomId: "c1", en: "Hello", days: "07" },
      "Use a whole number from 1 to 30",
    ],
    ["no class", { en: "Hello" }, "Choose a class and write the English message"],
    [
      "only Marathi",
      { classroomId: "c1", mr: "नमस्कार" },
      "Choose a class and write the English message",
    ],
  ])("keeps the input and says why posting waits with %s", async (_label, values, hint) => {
    renderAnnounce();
    await fill(values);
    expect(screen.getByTestId("announce-post")).toBeDisabled();
    expect(screen.getByTestId("announce-hint")).toHaveTextContent(hint);
    if (values.en) expect(screen.getByTestId("announce-en")).toHaveValue(values.en);
    if (values.days) expect(screen.getByTestId("announce-days")).toHaveValue(values.days);
  });

  it("keeps the form and its texts when the service refuses the post", async () => {
    const { deps } = renderAnnounce(async () => fail("VALIDATION_FAILED", 400, ["text.en"]));
    await fill({ classroomId: "c1", en: "Hello", mr: "नमस्कार" });
    await act(async () => fireEvent.click(screen.getByTestId("announce-post")));
    expect(deps.post).toHaveBeenCalledTimes(1);
    expect(screen.getByTestId("announce-error")).toBeInTheDocument();
    expect(screen.getByTestId("announce-en")).toHaveValue("Hello");
    expect(screen.getByTestId("announce-en")).toHaveAttribute("aria-invalid", "true");
    expect(screen.getByTestId("announce-mr")).toHaveValue("नमस्कार");
    expect(screen.getByTestId("announce-class")).toHaveValue("c1");
    expect(screen.queryByTestId("announce-posted")).not.toBeInTheDocument();
  });

  it("posts trimmed texts, clears them and reads the class's list again", async () => {
    const { deps, posted } = renderAnnounce();
    await fill({ classroomId: "c1", days: " 3 ", en: "  Bring journals ", mr: "   " });
    await screen.findByTestId("announcement-list");
    await act(async () => fireEvent.click(screen.getByTestId("announce-post")));
    expect(posted).toEqual([
      { text: { en: "Bring journals", mr: null }, expiresAt: "2026-11-01T06:30:00.000Z" },
    ]);
    expect(screen.getByTestId("announce-posted")).toHaveTextContent("Announcement posted.");
    expect(screen.getByTestId("announce-en")).toHaveValue("");
    expect(deps.announcements).toHaveBeenCalledTimes(2);
  });

  it("ignores edits while a post runs", async () => {
    const pending = deferred<Result<Announcement>>();
    renderAnnounce(() => pending.promise);
    await fill({ classroomId: "c1", en: "Hello" });
    fireEvent.click(screen.getByTestId("announce-post"));
    await fill({ en: "Changed", days: "9" });
    fireEvent.click(screen.getByTestId("announce-tab-mr"));
    expect(screen.getByTestId("announce-en")).toHaveValue("Hello");
    expect(screen.getByTestId("announce-days")).toHaveValue("7");
    expect(screen.getByTestId("announce-tab-en")).toHaveAttribute("aria-selected", "true");
    await act(async () => pending.resolve(ok(SHOWN)));
  });
});

describe("the preview", () => {
  it("shows the Marathi text under lang mr on the Marathi tab", async () => {
    renderAnnounce();
    await fill({ classroomId: "c1", en: "Bring journals", mr: "वही आणा" });
    fireEvent.click(screen.getByTestId("announce-tab-mr"));
    const preview = screen.getByTestId("announce-preview");
    expect(within(preview).getByTestId("announce-preview-text")).toHaveAttribute("lang", "mr");
    expect(within(preview).getByTestId("announce-preview-text")).toHaveTextContent("वही आणा");
    expect(preview).toHaveTextContent("XI-A");
    // The host's policy refuses style attributes and unsigned style elements.
    expect(document.body.querySelector("[style], style")).toBeNull();
    expect(preview).toHaveTextContent("Visible for 7 days after posting");
    expect(screen.getByTestId("announce-tab-mr")).toHaveTextContent("Added");
  });

  it("falls back to the English text, marked as English, when the Marathi one is missing", async () => {
    renderAnnounce();
    await fill({ en: "Bring journals", days: "45" });
    fireEvent.keyDown(screen.getByTestId("announce-tab-en"), { key: "End" });
    expect(screen.getByTestId("announce-tab-mr")).toHaveFocus();
    const preview = screen.getByTestId("announce-preview");
    expect(within(preview).getByTestId("announce-preview-text")).toHaveAttribute("lang", "en");
    expect(preview).toHaveTextContent(
      "Students see the English message when no Marathi message is added.",
    );
    expect(preview).toHaveTextContent("Class");
    expect(preview).not.toHaveTextContent("Visible for");
  });

  it("invites writing while there is no text", async () => {
    renderAnnounce();
    await screen.findByTestId("announce-class");
    expect(screen.getByTestId("announce-preview-empty")).toHaveTextContent(
      "Your message will appear here as you write.",
    );
    expect(screen.getByTestId("announce-tab-en")).toHaveTextContent("Required");
    expect(screen.getByTestId("announce-tab-mr")).toHaveTextContent("Optional");
  });
});
