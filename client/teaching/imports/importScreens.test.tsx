import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { ok } from "../../core/result";
import type { ImportView } from "../../core/service";
import { bankArea } from "../../demo/bank/state";
import { importsOf } from "../../demo/imports/state";
import { LibraryScreen } from "../library/LibraryScreen";
import { libraryWorld, MEERA } from "../library/testing/world";
import { CHECK_INTERVAL_MS, ImportDetailScreen } from "./ImportDetailScreen";

const file = (name: string, bytes: number[] | string) =>
  new File([typeof bytes === "string" ? bytes : new Uint8Array(bytes)], name);

async function seeded(w: ReturnType<typeof libraryWorld>, state: string) {
  const imports = await importsOf(w.world);
  return [...imports.imports.values()].find((i) => i.record.state === state)!.record;
}

function library(w: ReturnType<typeof libraryWorld>) {
  return w.render(
    <LibraryScreen
      api={w.as("meera")}
      member={MEERA}
      navigate={w.navigate}
      newKey={() => crypto.randomUUID()}
    />,
  );
}

describe("library screen", () => {
  it("copies starters and words the notice from what was created and skipped", async () => {
    const w = libraryWorld();
    library(w);
    fireEvent.click(await screen.findByTestId("starter-stv_11_1_1"));
    fireEvent.click(screen.getByTestId("starter-stv_11_2_1"));
    expect(screen.getByTestId("copy-starter")).toHaveTextContent("Copy 2 questions");
    fireEvent.click(screen.getByTestId("starter-level-12"));
    expect(await screen.findByTestId("starter-stv_12_1_1")).toBeInTheDocument();
    expect(screen.getByTestId("copy-starter")).toHaveTextContent("Copy selected");
    expect(screen.getByTestId("copy-starter")).toBeDisabled();
    fireEvent.click(screen.getByTestId("starter-level-11"));
    fireEvent.click(await screen.findByTestId("starter-stv_11_1_1"));
    fireEvent.click(screen.getByTestId("starter-stv_11_2_1"));
    fireEvent.click(screen.getByTestId("copy-starter"));
    const notice = await screen.findByTestId("library-notice");
    expect(notice).toHaveTextContent("1 question copied as drafts.");
    expect(notice).toHaveTextContent("1 question was skipped.");
    await waitFor(() =>
      expect(
        within(screen.getByTestId("import-list")).getAllByText("Starter library"),
      ).toHaveLength(2),
    );
  }, 20000);

  it("refuses an empty or foreign file before sending anything", async () => {
    const w = libraryWorld();
    library(w);
    const input = await screen.findByTestId("import-file");
    fireEvent.change(input, { target: { files: [file("notes.txt", [])] } });
    expect(screen.getByTestId("import-file-problem")).toHaveTextContent("This file is empty.");
    expect(screen.getByTestId("upload-submit")).toBeDisabled();
    fireEvent.change(input, { target: { files: [file("old.xls", "x")] } });
    expect(screen.getByTestId("import-file-problem")).toHaveTextContent(
      "Choose an .xlsx, .csv or .json file.",
    );
  }, 20000);

  it("refuses text that is not UTF-8 without creating an import", async () => {
    const w = libraryWorld();
    const imports = await importsOf(w.world);
    const before = imports.imports.size;
    library(w);
    fireEvent.change(await screen.findByTestId("import-file"), {
      target: { files: [file("bank.csv", [0x61, 0x2c, 0xe9])] },
    });
    await waitFor(() => expect(screen.getByTestId("upload-submit")).toBeEnabled());
    fireEvent.click(screen.getByTestId("upload-submit"));
    expect(await screen.findByRole("alert")).toHaveTextContent("Save the file as UTF-8");
    expect(imports.imports.size).toBe(before);
  }, 20000);

  it("uploads a CSV with a byte-order mark and opens its import", async () => {
    const w = libraryWorld();
    library(w);
    const csv =
      "Chapter,Type,Question,Answer\nxi-c1-basics-of-it,true or false,ROM is volatile.,false";
    fireEvent.change(await screen.findByTestId("import-file"), {
      target: { files: [file("Unit 1.CSV", [0xef, 0xbb, 0xbf, ...new TextEncoder().encode(csv)])] },
    });
    fireEvent.change(screen.getByTestId("import-rights"), { target: { value: "school_original" } });
    await waitFor(() => expect(screen.getByTestId("upload-submit")).toBeEnabled());
    fireEvent.click(screen.getByTestId("upload-submit"));
    await waitFor(() => expect(w.routes).toHaveLength(1), { timeout: 5000 });
    const importId = w.routes[0]!.params!.importId as string;
    expect(w.routes[0]).toEqual({ name: "importDetail", params: { importId, checking: true } });
    const created = (await importsOf(w.world)).imports.get(importId)!.record;
    expect(created).toMatchObject({
      state: "uploaded",
      byteSize: csv.length,
      defaultRightsBasis: "school_original",
    });
  }, 20000);
});

describe("upload retries", () => {
  it("retries a failed confirmation with the same import and without a second upload", async () => {
    const w = libraryWorld();
    const real = w.as("meera");
    const calls = { create: 0, upload: 0, confirm: 0 };
    const api = {
      ...real,
      teacherImports: {
        ...real.teacherImports,
        createFileImport: (...args: Parameters<typeof real.teacherImports.createFileImport>) => {
          calls.create += 1;
          return real.teacherImports.createFileImport(...args);
        },
        upload: (...args: Parameters<typeof real.teacherImports.upload>) => {
          calls.upload += 1;
          return real.teacherImports.upload(...args);
        },
        confirmUpload: (schoolId: string, importId: string) =>
          (calls.confirm += 1) === 1
            ? Promise.resolve({ ok: false as const, error: { code: null, status: null } })
            : real.teacherImports.confirmUpload(schoolId, importId),
      },
    };
    const imports = await importsOf(w.world);
    const before = imports.imports.size;
    w.render(
      <LibraryScreen api={api} member={MEERA} navigate={w.navigate} newKey={() => "same-key"} />,
    );
    fireEvent.change(await screen.findByTestId("import-file"), {
      target: { files: [file("bank.csv", "Question,Answer\nRAM is volatile.,true")] },
    });
    await waitFor(() => expect(screen.getByTestId("upload-submit")).toBeEnabled());
    fireEvent.click(screen.getByTestId("upload-submit"));
    expect(await screen.findByRole("alert")).toHaveTextContent("You are offline");
    fireEvent.click(screen.getByTestId("upload-submit"));
    await waitFor(() => expect(w.routes).toHaveLength(1), { timeout: 5000 });
    expect(calls).toEqual({ create: 2, upload: 1, confirm: 2 });
    expect(imports.imports.size).toBe(before + 1);
  }, 20000);
});

describe("import detail screen", () => {
  const detail = (w: ReturnType<typeof libraryWorld>, importId: string) =>
    w.render(
      <ImportDetailScreen
        api={w.as("meera")}
        member={MEERA}
        navigate={w.navigate}
        importId={importId}
      />,
    );

  it("decides a probable duplicate, creates the drafts and undoes them after confirming", async () => {
    const w = libraryWorld();
    const record = await seeded(w, "dry_run");
    detail(w, record.id);
    expect(
      await screen.findByRole("heading", { name: "Import: Dry run ready" }),
    ).toBeInTheDocument();
    expect(screen.getByTestId("import-summary")).toHaveTextContent("File upload · XI · CSV");
    expect(screen.getByTestId("import-pending")).toHaveTextContent("1 row needs a choice");
    expect(screen.getByTestId("commit-import")).toBeDisabled();
    const probable = screen
      .getByText("Which of the following is an open source operating system?")
      .closest("li")!;
    expect(within(probable).getByText("Probable duplicate")).toBeInTheDocument();
    fireEvent.click(within(probable).getByRole("button", { name: "Keep as a separate question" }));
    await waitFor(() => expect(screen.getByTestId("commit-import")).toBeEnabled());
    expect(screen.queryByTestId("import-pending")).toBeNull();
    const before = bankArea(w.world).bank.questions.size;
    fireEvent.click(screen.getByTestId("commit-import"));
    expect(await screen.findByTestId("import-notice")).toHaveTextContent(
      "4 drafts created, 0 new versions, 3 rows skipped.",
    );
    expect(bankArea(w.world).bank.questions.size).toBe(before + 4);
    fireEvent.click(await screen.findByTestId("rollback-preview"));
    const card = await screen.findByTestId("rollback");
    expect(within(card).getAllByText("Remove draft")).toHaveLength(4);
    fireEvent.click(screen.getByTestId("rollback-import"));
    fireEvent.click(await screen.findByTestId("rollback-confirm-cancel"));
    expect(bankArea(w.world).bank.questions.size).toBe(before + 4);
    fireEvent.click(screen.getByTestId("rollback-import"));
    fireEvent.click(await screen.findByTestId("rollback-confirm-confirm"));
    expect(await screen.findByTestId("import-notice")).toHaveTextContent("Import undone.");
    expect(bankArea(w.world).bank.questions.size).toBe(before);
  }, 20000);

  it("matches columns, and a new matching after a dry run takes the import back to mapped", async () => {
    const w = libraryWorld();
    const record = await seeded(w, "dry_run");
    detail(w, record.id);
    const stem = await screen.findByTestId("map-questions-stem");
    expect(stem).toHaveValue("Question");
    fireEvent.change(screen.getByTestId("map-questions-explanation"), { target: { value: "" } });
    fireEvent.click(screen.getByTestId("save-mapping"));
    expect(await screen.findByTestId("import-notice")).toHaveTextContent(
      "Column matching saved. Run the dry run next.",
    );
    expect(
      await screen.findByRole("heading", { name: "Import: Ready for dry run" }),
    ).toBeInTheDocument();
    expect(screen.queryByTestId("commit-import")).toBeNull();
    expect(
      screen.getByText("Save the column matching, then run the dry run to see each row."),
    ).toBeInTheDocument();
    fireEvent.click(screen.getByTestId("dry-run"));
    expect(await screen.findByTestId("commit-import")).toBeInTheDocument();
  }, 20000);

  it("shows what the matching and the dry run answer without reading the import again", async () => {
    const w = libraryWorld();
    const record = await seeded(w, "dry_run");
    const api = w.as("meera");
    const reads = vi.spyOn(api.teacherImports, "importView");
    w.render(
      <ImportDetailScreen api={api} member={MEERA} navigate={w.navigate} importId={record.id} />,
    );
    fireEvent.click(await screen.findByTestId("save-mapping"));
    expect(
      await screen.findByRole("heading", { name: "Import: Ready for dry run" }),
    ).toBeInTheDocument();
    fireEvent.click(screen.getByTestId("dry-run"));
    expect(
      await screen.findByRole("heading", { name: "Import: Dry run ready" }),
    ).toBeInTheDocument();
    expect(screen.getByTestId("commit-import")).toBeInTheDocument();
    expect(reads).toHaveBeenCalledTimes(1);
  }, 20000);

  it("labels the column matching and the rows' problems with the field names a teacher reads", async () => {
    const w = libraryWorld();
    const record = await seeded(w, "dry_run");
    detail(w, record.id);
    const card = await screen.findByTestId("mapping-questions");
    expect(within(card).getByLabelText("Question text")).toHaveValue("Question");
    expect(within(card).getByLabelText("Option B")).toBe(
      screen.getByTestId("map-questions-optionB"),
    );
    expect(within(card).getByLabelText("Question ID")).toBe(
      screen.getByTestId("map-questions-externalId"),
    );
    expect(screen.getByTestId("header-row-questions")).toHaveTextContent(
      "Column names were read from row 1 of this sheet.",
    );
    for (const key of ["externalId", "chapterKey", "stem", "optionA", "rightsBasis"])
      expect(card).not.toHaveTextContent(new RegExp(`\\b${key}\\b`));
    const rows = screen.getByTestId("import-rows");
    expect(rows).toHaveTextContent("Rights: Source rights evidence is missing.");
    expect(rows).toHaveTextContent("Chapter: This chapter is not in the curriculum.");
    expect(rows).not.toHaveTextContent(/\b(rightsBasis|chapterKey):/);
  }, 20000);

  it("offers only Cancel while a file is awaited, and nothing once cancelled", async () => {
    const w = libraryWorld();
    const record = await seeded(w, "awaiting_upload");
    detail(w, record.id);
    expect(await screen.findByTestId("cancel-import")).toBeInTheDocument();
    expect(screen.queryByTestId("save-mapping")).toBeNull();
    expect(screen.queryByTestId("dry-run")).toBeNull();
    fireEvent.click(screen.getByTestId("cancel-import"));
    expect(await screen.findByRole("heading", { name: "Import: Cancelled" })).toBeInTheDocument();
    expect(screen.queryByTestId("cancel-import")).toBeNull();
  }, 20000);

  it("words a rejected file's reason and shows no column matching for a starter copy", async () => {
    const w = libraryWorld();
    const rejected = await seeded(w, "rejected");
    const view = detail(w, rejected.id);
    expect(await screen.findByTestId("import-failure")).toHaveTextContent(
      "The CSV file is malformed. Check quotes and column counts.",
    );
    view.unmount();
    const copied = (await importsOf(w.world)).imports.get("imp_seed_starter")!.record;
    detail(w, copied.id);
    expect(await screen.findByTestId("import-summary")).toHaveTextContent("Starter library · XI");
    expect(screen.queryByTestId("mapping-questions")).toBeNull();
  }, 20000);

  it("checks again while the file is still being scanned, then shows the columns", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    try {
      const w = libraryWorld();
      const real = w.as("meera");
      const record = await seeded(w, "uploaded");
      const view = ok<ImportView>({
        import: { ...structuredClone(record), state: "awaiting_upload" },
        rows: [],
        ai: null,
      });
      let reads = 0;
      const api = {
        ...real,
        teacherImports: {
          ...real.teacherImports,
          importView: (schoolId: string, importId: string) =>
            (reads += 1) === 1
              ? Promise.resolve(view)
              : real.teacherImports.importView(schoolId, importId),
        },
      };
      w.render(
        <ImportDetailScreen
          api={api}
          member={MEERA}
          navigate={w.navigate}
          importId={record.id}
          checking
        />,
      );
      expect(await screen.findByTestId("import-checking")).toHaveTextContent("Checking the file…");
      await act(async () => {
        await vi.advanceTimersByTimeAsync(CHECK_INTERVAL_MS);
      });
      expect(
        await screen.findByTestId("mapping-questions", {}, { timeout: 5000 }),
      ).toBeInTheDocument();
      expect(screen.queryByTestId("import-checking")).toBeNull();
    } finally {
      vi.useRealTimers();
    }
  }, 20000);
});
