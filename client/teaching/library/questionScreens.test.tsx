import { fireEvent, screen, waitFor, within } from "@testing-library/react";
import { bankArea } from "../../demo/bank/state";
import { contentHashOf } from "../../demo/bank/hash";
import { SEEDED } from "../../demo/bank/seed";
import { NewQuestionScreen } from "./NewQuestionScreen";
import { QuestionBankScreen } from "./QuestionBankScreen";
import { QuestionDetailScreen } from "./QuestionDetailScreen";
import { libraryWorld, MEERA, ROHAN } from "./testing/world";

function latestVersion(w: ReturnType<typeof libraryWorld>, questionId: string) {
  const { bank } = bankArea(w.world);
  return bank.latest(bank.questions.get(questionId)!).id;
}

describe("question bank screen", () => {
  it("lists the whole bank with counts per filter, narrows by filter and search, and opens a question", async () => {
    const w = libraryWorld();
    const { bank } = bankArea(w.world);
    const entries = bank.list();
    w.render(<QuestionBankScreen api={w.as("meera")} member={MEERA} navigate={w.navigate} />);
    const all = await screen.findByTestId("question-filter-all");
    expect(all).toHaveTextContent(`All (${entries.length})`);
    const inReview = entries.filter((e) => e.latestState === "in_review").length;
    expect(screen.getByTestId("question-filter-review")).toHaveTextContent(`(${inReview})`);

    fireEvent.click(screen.getByTestId("question-filter-review"));
    await waitFor(() =>
      expect(screen.getByTestId("question-count")).toHaveTextContent(`of ${inReview} questions`),
    );
    expect(screen.getByTestId(`question-${SEEDED.inReviewOther}`)).toBeInTheDocument();
    expect(screen.queryByTestId(`question-${SEEDED.draftOwn}`)).toBeNull();

    fireEvent.click(screen.getByTestId("question-filter-all"));
    fireEvent.change(screen.getByTestId("question-search"), {
      target: { value: "  TELEPHONE Lines " },
    });
    await waitFor(() =>
      expect(screen.getByTestId("question-count")).toHaveTextContent("Showing 1 of 1 question"),
    );
    // Search looks at the type's label too.
    fireEvent.change(screen.getByTestId("question-search"), { target: { value: "match the" } });
    await waitFor(() =>
      expect(
        screen
          .getAllByRole("listitem")
          .every((li) => li.textContent!.includes("Match the following")),
      ).toBe(true),
    );

    fireEvent.change(screen.getByTestId("question-search"), {
      target: { value: "telephone lines" },
    });
    fireEvent.click(await screen.findByTestId(`question-${SEEDED.superseded}`));
    expect(w.routes).toEqual([
      { name: "question", params: { versionId: latestVersion(w, SEEDED.superseded) } },
    ]);
  }, 20000);

  it("shows hostile stems as text and offers New question only to authors", async () => {
    const w = libraryWorld();
    w.render(<QuestionBankScreen api={w.as("rohan")} member={ROHAN} navigate={w.navigate} />);
    const row = await screen.findByTestId(`question-${SEEDED.htmlInStem}`);
    expect(row.querySelector("img")).toBeNull();
    expect(row).toHaveTextContent("<img src=x onerror=alert('XSS')>");
    expect(screen.queryByTestId("new-question")).toBeNull();
  }, 20000);
});

describe("question detail screen", () => {
  const open = (w: ReturnType<typeof libraryWorld>, questionId: string, member = MEERA) =>
    w.render(
      <QuestionDetailScreen
        api={w.as(member === MEERA ? "meera" : "rohan")}
        member={member}
        navigate={w.navigate}
        versionId={latestVersion(w, questionId)}
      />,
      member,
    );

  it("approves another teacher's question, then publishes it", async () => {
    const w = libraryWorld();
    w.world.data.settings.reviewPolicy = "independent";
    open(w, SEEDED.inReviewOther);
    expect(await screen.findByTestId("question-state")).toHaveTextContent(
      "True or false · In review · Class XI",
    );
    expect(screen.getByTestId("publish-waits")).toBeInTheDocument();
    expect(screen.getByTestId("review-changes_requested")).toBeDisabled();
    fireEvent.change(screen.getByTestId("review-comment"), { target: { value: "ok" } });
    expect(screen.getByTestId("review-changes_requested")).toBeDisabled();
    fireEvent.click(screen.getByTestId("review-approved"));
    expect(await screen.findByTestId("question-notice")).toHaveTextContent("Review saved");
    expect(await screen.findByTestId("review-0")).toHaveTextContent("Approved");
    expect(screen.getByTestId("review-0")).toHaveTextContent("ok");
    expect(screen.getByTestId("review-comment")).toHaveValue("");
    fireEvent.click(await screen.findByTestId("publish-question"));
    await waitFor(() =>
      expect(screen.getByTestId("question-notice")).toHaveTextContent("Question published"),
    );
    await waitFor(() =>
      expect(screen.getByTestId("question-state")).toHaveTextContent("Published"),
    );
    expect(screen.queryByTestId("review-panel")).toBeNull();
  }, 20000);

  it("never shows the review panel to the author, and says publishing waits for a second reviewer", async () => {
    const w = libraryWorld();
    w.world.data.settings.reviewPolicy = "second_reviewer_required";
    open(w, SEEDED.inReviewOwn);
    expect(await screen.findByTestId("publish-waits")).toBeInTheDocument();
    expect(screen.queryByTestId("review-panel")).toBeNull();
  }, 20000);

  it.each(["single_reviewer", "self_allowed"] as const)(
    "lets the author publish her own question when the school's policy is %s",
    async (policy) => {
      const w = libraryWorld();
      w.world.data.settings.reviewPolicy = policy;
      open(w, SEEDED.inReviewOwn);
      fireEvent.click(await screen.findByTestId("publish-question"));
      expect(await screen.findByTestId("question-notice")).toHaveTextContent("Question published");
      expect(screen.queryByTestId("review-panel")).toBeNull();
    },
    20000,
  );

  it("blocks approving and publishing while the service has findings", async () => {
    const w = libraryWorld();
    open(w, SEEDED.inReviewFinding);
    expect(await screen.findByTestId("question-issues")).toHaveTextContent("1 thing to fix");
    expect(screen.getByTestId("review-approved")).toBeDisabled();
  }, 20000);

  it("blocks sending a draft for review while the service has findings", async () => {
    const w = libraryWorld();
    // Her own draft, its outcome keys gone as in a syllabus update.
    const { bank } = bankArea(w.world);
    const draft = bank.latest(bank.questions.get(SEEDED.draftOwn)!);
    draft.content.outcomeKeys = [];
    draft.contentHash = contentHashOf(draft.content);
    open(w, SEEDED.draftOwn);
    expect(await screen.findByTestId("question-issues")).toBeInTheDocument();
    expect(screen.getByTestId("submit-review")).toBeDisabled();
  }, 20000);

  it("tells where a draft sent back for changes can be edited, and sends it again", async () => {
    const w = libraryWorld();
    open(w, SEEDED.draftChangesRequested);
    expect(await screen.findByTestId("question-changes-where")).toBeInTheDocument();
    expect(screen.getByTestId("review-0")).toHaveTextContent("Changes requested");
    fireEvent.click(screen.getByTestId("submit-review"));
    expect(await screen.findByTestId("question-notice")).toHaveTextContent("Sent for review");
  }, 20000);

  it("offers nothing on a retired question and shows why", async () => {
    const w = libraryWorld();
    open(w, SEEDED.retired);
    expect(await screen.findByTestId("question-retired")).toHaveTextContent("Section 66A");
    expect(screen.queryByTestId("submit-review")).toBeNull();
    expect(screen.queryByTestId("review-panel")).toBeNull();
    expect(screen.queryByTestId("publish-question")).toBeNull();
  }, 20000);

  it("shows a program's model answer as code text, never as markup", async () => {
    const w = libraryWorld();
    const { bank } = bankArea(w.world);
    const program = [...bank.versions.values()].find(
      (v) =>
        v.content.body.type === "programming" && JSON.stringify(v.content).includes("<script>"),
    )!;
    w.render(
      <QuestionDetailScreen
        api={w.as("meera")}
        member={MEERA}
        navigate={w.navigate}
        versionId={program.id}
      />,
    );
    const model = await screen.findByTestId("model-answer-text");
    expect(model).toHaveTextContent("<script>");
    expect(document.querySelector("script")).toBeNull();
    expect(screen.getByTestId("question-state")).toHaveTextContent(/^Program · /);
  }, 20000);
});

describe("new question screen", () => {
  it("saves a complete draft once the chapter is chosen and opens it", async () => {
    const w = libraryWorld();
    w.render(
      <NewQuestionScreen
        api={w.as("meera")}
        member={MEERA}
        navigate={w.navigate}
        newKey={() => "key-1"}
      />,
    );
    const save = await screen.findByTestId("save-question");
    expect(save).toBeDisabled();
    expect(screen.getByTestId("draft-problems")).toHaveTextContent(
      "Before saving: choose a chapter; write the question; fill in every option; choose the correct answer",
    );
    const chapter = screen.getByTestId("question-chapter");
    await waitFor(() => expect(chapter).toBeEnabled());
    fireEvent.change(chapter, { target: { value: "xi-c2-introduction-to-dbms" } });
    fireEvent.change(screen.getByTestId("printed-instruction"), {
      target: { value: "State true or false." },
    });
    expect(screen.getByTestId("question-kind")).toHaveValue("true_false");
    expect(screen.getByText("Suggested type: True or false")).toBeInTheDocument();
    fireEvent.change(screen.getByTestId("question-stem"), {
      target: { value: "A foreign key may hold repeated values." },
    });
    fireEvent.click(within(screen.getByTestId("answer")).getByLabelText("True"));
    fireEvent.change(screen.getByTestId("question-explanation"), {
      target: { value: "Many rows of one table can refer to the same row of another." },
    });
    expect(screen.queryByTestId("draft-problems")).toBeNull();
    expect(screen.getByTestId("board-lint")).toHaveTextContent(
      "This item follows the Board pattern.",
    );
    fireEvent.click(save);
    await waitFor(() => expect(w.routes).toHaveLength(1));
    const versionId = w.routes[0]!.params!.versionId as string;
    const saved = bankArea(w.world).bank.versions.get(versionId)!;
    expect(saved.content).toMatchObject({
      chapterKey: "xi-c2-introduction-to-dbms",
      outcomeKeys: [
        "xi-c2-introduction-to-dbms-o1",
        "xi-c2-introduction-to-dbms-o2",
        "xi-c2-introduction-to-dbms-o3",
        "xi-c2-introduction-to-dbms-o4",
      ],
      body: { type: "true_false", value: true },
    });
  }, 20000);

  it("clears the chapter when the class changes and the answer when the type changes", async () => {
    const w = libraryWorld();
    w.render(
      <NewQuestionScreen
        api={w.as("meera")}
        member={MEERA}
        navigate={w.navigate}
        newKey={() => "k"}
      />,
    );
    const chapter = await screen.findByTestId("question-chapter");
    await waitFor(() => expect(chapter).toBeEnabled());
    fireEvent.change(chapter, { target: { value: "xi-c4-cyber-law" } });
    fireEvent.change(screen.getByTestId("curriculum"), { target: { value: "cur_it_xii" } });
    await waitFor(() =>
      expect(screen.getByRole("option", { name: "Advanced JavaScript" })).toBeInTheDocument(),
    );
    expect(screen.getByTestId("question-chapter")).toHaveValue("");

    fireEvent.change(screen.getByTestId("question-kind"), { target: { value: "true_false" } });
    fireEvent.click(within(screen.getByTestId("answer")).getByLabelText("True"));
    fireEvent.change(screen.getByTestId("question-kind"), { target: { value: "fill_blank" } });
    expect(screen.getByTestId("accepted-answers")).toHaveValue("");
  }, 20000);

  it("keeps the form and shows the refusal when saving fails", async () => {
    const w = libraryWorld();
    const api = w.as("meera");
    const failing = {
      ...api,
      teacherAuthoring: {
        ...api.teacherAuthoring,
        createQuestion: () =>
          Promise.resolve({
            ok: false as const,
            error: { code: "CHAPTER_UNKNOWN", status: 422, fields: [] },
          }),
      },
    };
    w.render(
      <NewQuestionScreen api={failing} member={MEERA} navigate={w.navigate} newKey={() => "k"} />,
    );
    const chapter = await screen.findByTestId("question-chapter");
    await waitFor(() => expect(chapter).toBeEnabled());
    fireEvent.change(chapter, { target: { value: "xi-c1-basics-of-it" } });
    fireEvent.change(screen.getByTestId("question-kind"), { target: { value: "fill_blank" } });
    fireEvent.change(screen.getByTestId("question-stem"), {
      target: { value: "RAM stands for ____." },
    });
    fireEvent.change(screen.getByTestId("accepted-answers"), {
      target: { value: "Random Access Memory" },
    });
    fireEvent.click(screen.getByTestId("save-question"));
    expect(await screen.findByRole("alert")).toHaveTextContent(
      "This chapter is not in the curriculum.",
    );
    expect(screen.getByTestId("question-stem")).toHaveValue("RAM stands for ____.");
    expect(w.routes).toEqual([]);
  }, 20000);
});
