import { parseArgs } from "node:util";
import { demoQuestions } from "../../client/demo/attempts/seed";
import { startDemoServer } from "../../client/demo/server";
import { isPersona, type Persona } from "../../client/demo/world/types";

// The demo server of the end-to-end runs, with its open class test (asg_ct1) lengthened to as
// many questions as asked, for the long-test bench. The extra questions are copies of the
// sample's own, so every response type is there. Same options as demo/cli.ts, plus --questions
// (or VX_LONG_TEST_QUESTIONS) and --minutes (the test's duration).
async function main(): Promise<void> {
  const { values } = parseArgs({
    options: {
      port: { type: "string", default: "0" },
      token: { type: "string", multiple: true, default: [] },
      inspect: { type: "boolean", default: false },
      origin: { type: "string" },
      questions: {
        type: "string",
        default: process.env.VX_LONG_TEST_QUESTIONS ?? "200",
      },
      minutes: { type: "string", default: "240" },
    },
  });
  const tokens: Record<string, Persona> = {};
  for (const pair of values.token ?? []) {
    const at = pair.lastIndexOf("=");
    const persona = pair.slice(at + 1);
    if (at <= 0 || !isPersona(persona))
      throw new Error("--token takes TOKEN=PERSONA");
    tokens[pair.slice(0, at)] = persona;
  }
  const server = await startDemoServer({
    port: Number(values.port),
    tokens,
    persona: null,
    inspection: values.inspect === true,
    ...(values.origin ? { publicOrigin: values.origin } : {}),
  });
  // The areas are filled from the attempt seed when first used, so the seed can still change
  // before the first request.
  const seed = server.world.attempts.seed;
  const test = seed.assignments.find((a) => a.id === "asg_ct1");
  if (!test) throw new Error("the sample has no open class test asg_ct1");
  const wanted = Number(values.questions);
  const given = test.sections.reduce((n, s) => n + s.questionIds.length, 0);
  const last = test.sections.at(-1)!;
  const originals = [...demoQuestions];
  for (let n = given; n < wanted; n += 1) {
    const from = originals[n % originals.length]!;
    const copy = {
      ...structuredClone(from),
      questionId: `q_long_${n + 1}`,
      versionId: `v_long_${n + 1}`,
      stem: `${from.stem} (${n + 1})`,
    };
    seed.questions.push(copy);
    last.questionIds.push(copy.questionId);
  }
  const minutes = Number(values.minutes);
  test.durationMinutes = minutes;
  test.closesAt = new Date(Date.now() + 2 * minutes * 60000).toISOString();
  process.stdout.write(`ready ${server.url}\n`);
  const stop = () => void server.close().then(() => process.exit(0));
  process.on("SIGTERM", stop);
  process.on("SIGINT", stop);
}

main().catch((error: unknown) => {
  process.stderr.write(
    `long-test server: ${error instanceof Error ? error.message : String(error)}\n`,
  );
  process.exit(2);
});
