import { createApi } from "../../core/service";
import { exportFileName } from "./exportJournal";

describe("the journal export", () => {
  it.each([
    ["cls_12a", "journal-cls_12a.csv"],
    ["../../etc/passwd", "journal-______etc_passwd.csv"],
    [".hidden", "journal-_hidden.csv"],
    ["वर्ग-12", "journal-____-12.csv"],
    ["..", "journal.csv"],
    ["", "journal.csv"],
    ["a".repeat(100), `journal-${"a".repeat(64)}.csv`],
  ])("names the file for %j %s", (classroomId, name) => {
    expect(exportFileName(classroomId)).toBe(name);
  });

  it.each<[string, string, boolean]>([
    ["a CSV answer", "text/csv; charset=utf-8", true],
    ["an HTML page", "text/html", false],
    ["a bare byte stream", "application/octet-stream", false],
    ["plain text", "text/plain", false],
  ])("takes only a CSV answer as the file: %s", async (_, type, accepted) => {
    const api = createApi({
      baseUrl: "https://service.example",
      tokens: { getToken: async () => "t" },
      app: { platform: "linux", version: "1.0.0" },
      fetch: async () =>
        new Response('"SOP","Evidence"\r\n', {
          status: 200,
          headers: { "Content-Type": type },
        }),
      onUpdateRequired: () => undefined,
      onUnauthenticated: () => undefined,
    });
    const result = await api.student.journalCsv("sch_1", "cls_1");
    expect(result).toEqual(
      accepted
        ? { ok: true, value: '"SOP","Evidence"\r\n' }
        : { ok: false, error: expect.objectContaining({ code: "INTERNAL_ERROR" }) },
    );
  });
});
