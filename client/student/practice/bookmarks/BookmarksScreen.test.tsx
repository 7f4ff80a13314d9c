import { fireEvent, screen, waitFor } from "@testing-library/react";
import { fail, ok } from "../../../core/result";
import { createDemoStore } from "../../../core/store";
import { labelsKey } from "../bookmarkLabels";
import { fakeApi, renderStudent } from "../testing/harness";
import { BookmarksProvider } from "./BookmarksProvider";
import { BookmarksScreen } from "./BookmarksScreen";

const list = (...items: { questionId: string; question?: unknown }[]) =>
  ok({
    questionIds: items.map((i) => i.questionId),
    items: items.map((i) => ({ createdAt: "2026-07-01T10:00:00Z", question: null, ...i })),
  });

function Screen() {
  return (
    <BookmarksProvider>
      <BookmarksScreen navigate={vi.fn()} />
    </BookmarksProvider>
  );
}

describe("bookmarks screen", () => {
  it("titles each row with the service's stem, else this device's label, else neutral words", async () => {
    const api = fakeApi({
      bookmarks: {
        list: async () =>
          list(
            { questionId: "q_1", question: { stem: "  What does\n DBMS stand for? " } },
            { questionId: "q_2" },
            { questionId: "q_3" },
          ),
      },
    });
    const store = createDemoStore();
    await store.set(
      labelsKey("sch_demo")!,
      JSON.stringify({ q_1: "Old label", q_2: "Name two input devices." }),
    );
    renderStudent(<Screen />, api, { store });
    expect(await screen.findByTestId("bookmark-q_1")).toHaveTextContent(
      "What does DBMS stand for?",
    );
    expect(screen.getByTestId("bookmark-q_2")).toHaveTextContent("Name two input devices.");
    expect(screen.getByTestId("bookmark-q_3")).toHaveTextContent(
      "A question you bookmarked on another device",
    );
  });

  it("needs Try again after a failed removal before anything else changes", async () => {
    const api = fakeApi({
      bookmarks: {
        list: async () => list({ questionId: "q_1" }),
        set: async () => fail("SERVICE_UNAVAILABLE", 503),
      },
    });
    renderStudent(<Screen />, api);
    const remove = (await screen.findByTestId("bookmark-q_1")).querySelector("button")!;
    fireEvent.click(remove);
    expect(await screen.findByTestId("retry-bookmarks")).toBeInTheDocument();
    expect(remove).toBeDisabled();
    fireEvent.click(screen.getByTestId("retry-bookmarks"));
    await waitFor(() => expect(screen.queryByTestId("retry-bookmarks")).toBeNull());
    expect(remove).toBeEnabled();
    expect(api.bookmarks.list).toHaveBeenCalledTimes(2);
  });

  it("says so when there are no bookmarks", async () => {
    renderStudent(<Screen />, fakeApi({ bookmarks: { list: async () => list() } }));
    expect(await screen.findByTestId("bookmarks-empty")).toHaveTextContent(
      "No bookmarks yet. Use Bookmark question while you practise.",
    );
  });
});
