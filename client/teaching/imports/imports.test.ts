import { commitKey } from "./commitKey";
import { fileProblem, kindOf, MAX_IMPORT_BYTES, prepareFile } from "./importFile";
import { importStates, offeredActions, rowChoices, type ImportState } from "./importState";

const HASH = "sha256:0f1e2d3c4b5a69788796a5b4c3d2e1f00112233445566778899aabbccddeeff";

describe("commit key", () => {
  const id = (n: number) => "i".repeat(n);

  it("keeps the readable form while the id needs no cleaning and the key fits", async () => {
    const tail = HASH.replace(/[^A-Za-z0-9]/g, "").slice(-24);
    expect(tail).toHaveLength(24);
    expect(await commitKey("imp_01", HASH)).toBe(`imp_01-${tail}`);
    expect(await commitKey(id(38), HASH)).toHaveLength(63);
    expect(await commitKey(id(39), HASH)).toBe(`${id(39)}-${tail}`);
  });

  it.each([
    ["an id of 40 characters", id(40), id(40) + "x"],
    ["ids that differ only in a colon", "imp:1", "imp1"],
    ["ids that differ only in a dot", "imp.1", "imp1"],
  ])("never lets %s share a key", async (_, a, b) => {
    const [ka, kb] = [await commitKey(a, HASH), await commitKey(b, HASH)];
    expect(ka).not.toBe(kb);
    expect(ka).toMatch(/^[A-Za-z0-9_-]{1,64}$/);
    expect(kb).toMatch(/^[A-Za-z0-9_-]{1,64}$/);
  });

  it("gives the same key for the same dry run and another for the next", async () => {
    expect(await commitKey(id(40), HASH)).toBe(await commitKey(id(40), HASH));
    expect(await commitKey(id(40), HASH)).not.toBe(await commitKey(id(40), `${HASH}0`));
    expect(await commitKey("imp:1", HASH)).toMatch(/^h-[0-9a-f]{62}$/);
  });
});

describe("choosing a file", () => {
  it.each([
    [{ name: "QUESTIONS.XLSX", size: 10 }, null, "xlsx"],
    [{ name: "bank.csv", size: MAX_IMPORT_BYTES }, null, "csv"],
    [{ name: "bank.csv", size: MAX_IMPORT_BYTES + 1 }, "too_large", "csv"],
    [{ name: "bank.json", size: 0 }, "empty", "json"],
    [{ name: "notes.txt", size: 0 }, "empty", null],
    [{ name: "old.xls", size: 5 }, "unsupported", null],
    [{ name: "questions", size: 5 }, "unsupported", null],
    [{ name: "huge.pdf", size: MAX_IMPORT_BYTES + 1 }, "unsupported", null],
  ])("%j is %s", (file, problem, kind) => {
    expect(fileProblem(file)).toBe(problem);
    expect(kindOf(file.name)?.fileKind ?? null).toBe(kind);
  });

  const file = (name: string, bytes: number[]) =>
    Object.assign(new Blob([new Uint8Array(bytes)]), { name });

  it("drops a UTF-8 byte-order mark and sends the size of the rest", async () => {
    const result = await prepareFile(file("bank.csv", [0xef, 0xbb, 0xbf, 0x61, 0x2c, 0x62]));
    expect(result).toMatchObject({ ok: true, value: { fileKind: "csv", contentType: "text/csv" } });
    expect(result.ok && [...result.value.bytes]).toEqual([0x61, 0x2c, 0x62]);
  });

  it("refuses text that is not UTF-8 and a file that is only a byte-order mark", async () => {
    expect(await prepareFile(file("bank.csv", [0x61, 0xe9, 0x62]))).toMatchObject({
      ok: false,
      error: { code: "FILE_ENCODING_INVALID" },
    });
    expect(await prepareFile(file("bank.csv", [0xef, 0xbb, 0xbf]))).toMatchObject({ ok: false });
  });

  it("sends a spreadsheet's bytes exactly, whatever they are", async () => {
    const bytes = [0x50, 0x4b, 0x03, 0x04, 0xff, 0xfe, 0x00, 0xef, 0xbb, 0xbf];
    const result = await prepareFile(file("bank.xlsx", bytes));
    expect(result.ok && [...result.value.bytes]).toEqual(bytes);
  });
});

describe("actions by import state", () => {
  const table: Record<ImportState, string> = {
    awaiting_upload: "cancel",
    uploaded: "mapping cancel",
    rejected: "cancel",
    mapped: "mapping dryRun cancel",
    dry_run: "mapping dryRun decisions commit cancel",
    committed: "rollback",
    cancelled: "",
    rolled_back: "",
  };
  const offered = (state: ImportState, source = "file", hash: string | null = "h") =>
    Object.entries(offeredActions({ state, source: source as "file", dryRunHash: hash }, true))
      .filter(([, on]) => on)
      .map(([name]) => name)
      .join(" ");

  it.each(importStates)("%s", (state) => {
    expect(offered(state)).toBe(table[state]);
  });

  it("offers no column matching for a starter copy and no commit without a dry-run hash", () => {
    expect(offered("dry_run", "starter_library")).toBe("dryRun decisions commit cancel");
    expect(offered("dry_run", "file", null)).toBe("mapping dryRun decisions cancel");
  });

  it("offers nothing to someone who cannot author", () => {
    expect(
      Object.values(offeredActions({ state: "dry_run", source: "file", dryRunHash: "h" }, false)),
    ).not.toContain(true);
  });

  it("offers a row's decisions only when it has a choice", () => {
    expect(rowChoices({ allowed: ["skip"], resolution: "pending" })).toEqual([]);
    expect(
      rowChoices({ allowed: ["new_version", "distinct", "skip"], resolution: "pending" }),
    ).toEqual(["new_version", "distinct", "skip"]);
    expect(rowChoices({ allowed: ["create", "skip"], resolution: "create" })).toEqual(["skip"]);
  });
});
