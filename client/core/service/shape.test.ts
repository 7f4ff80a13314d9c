import { fakeService, jsonResponse } from "./testService";
import { createApi } from "./catalogue";
import { UnreadableAnswer } from "./readers";
import {
  bool,
  list,
  nullable,
  num,
  oneOf,
  optional,
  readAs,
  record,
  required,
  str,
  variant,
} from "./shape";

interface Row {
  id: string;
  name: string;
  level: 11 | 12;
  closedAt: string | null;
  note?: string;
  tags: string[];
}

const row = record<Row>({
  id: required(str),
  name: str,
  level: oneOf(11, 12),
  closedAt: nullable(str),
  note: optional(str),
  tags: list(str),
});

const page = record<{ rows: Row[]; open: boolean }>({ rows: list(row), open: bool });

const ROW = { id: "r1", name: "Asha", level: 11, closedAt: null, tags: ["a"] };

describe("reading an answer by its shape", () => {
  it("keeps a record that has its shape, with members the client does not know", () => {
    expect(readAs(page, { rows: [{ ...ROW, extra: 1 }], open: true })).toEqual({
      rows: [{ ...ROW, extra: 1 }],
      open: true,
    });
  });

  it("reads a missing nullable member as null and leaves other missing members out", () => {
    const { closedAt: _, tags: __, ...partial } = ROW;
    expect(readAs(row, partial)).toEqual({ ...partial, closedAt: null });
  });

  it.each<[string, unknown, string]>([
    ["a member of the wrong type", { ...ROW, name: 7 }, "rows[0].name: expected text"],
    ["null where a value must be", { ...ROW, tags: null }, "rows[0].tags: expected a list"],
    ["a value outside its set", { ...ROW, level: 13 }, "rows[0].level: expected one of 11, 12"],
    ["a list entry of the wrong type", { ...ROW, tags: ["a", 2] }, "rows[0].tags[1]"],
    ["a record without its id", { ...ROW, id: undefined }, "rows[0].id: expected a value"],
    ["a number that is not finite", { ...ROW, level: Number.NaN }, "rows[0].level"],
  ])("refuses %s, naming where", (_name, entry, where) => {
    expect(() => readAs(page, { rows: [entry], open: false })).toThrow(UnreadableAnswer);
    expect(() => readAs(page, { rows: [entry], open: false })).toThrow(where);
  });

  it("tells the cases of a union apart by their tag", () => {
    const shape = variant<{ kind: "a"; n: number } | { kind: "b"; s: string }, "kind">("kind", {
      a: record({ kind: oneOf("a"), n: num }),
      b: record({ kind: oneOf("b"), s: str }),
    });
    expect(readAs(shape, { kind: "b", s: "x" })).toEqual({ kind: "b", s: "x" });
    expect(() => readAs(shape, { kind: "b", s: 1 })).toThrow("s: expected text");
    expect(() => readAs(shape, { kind: "c" })).toThrow("kind: expected one of a, b");
  });
});

describe("an operation whose answer has the wrong shape", () => {
  it("fails where the answer enters, as an unreadable answer", async () => {
    const { config } = fakeService(() =>
      jsonResponse(200, {
        classrooms: [
          {
            id: "c1",
            academicYearId: "y1",
            name: "XI-A",
            standard: "eleven",
            medium: "en",
            teacherMembershipIds: [],
          },
        ],
      }),
    );
    const result = await createApi(config).teacher.classrooms("s1");
    expect(result).toEqual({ ok: false, error: { code: "INTERNAL_ERROR", status: 502 } });
  });
});
