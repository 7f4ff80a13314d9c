import { refusal, type DemoReply } from "../http";
import type { OperationName } from "../routes/route";
import { findOperation, routeOf } from "../routes/table";
import {
  readAttempt,
  readReceipt,
  saveResponses,
  startClassTest,
  submitAttempt,
  takeOverAttempt,
} from "./operations";
import type { AttemptRecords } from "./state";

// The attempt service answers the request as it came: its own checks run on the raw body, and
// every request it answers goes into its log with the attempt's revision before and after.

interface AttemptCall {
  params: Record<string, string>;
  membershipId: string;
  text: string;
}

type AttemptOperation = (records: AttemptRecords, call: AttemptCall) => DemoReply;

function parsed(text: string): unknown {
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return undefined;
  }
}

const operations: { readonly [N in OperationName]?: AttemptOperation } = {
  "attempts.get": (s, { params, membershipId }) =>
    readAttempt(s, params.schoolId!, params.attemptId!, membershipId),
  "attempts.save": (s, { params, membershipId, text }) => {
    const body = parsed(text);
    if (body === undefined) return refusal(400, "JSON_MALFORMED");
    return saveResponses(s, params.schoolId!, params.attemptId!, membershipId, body);
  },
  "attempts.submit": (s, { params, membershipId }) =>
    submitAttempt(s, params.schoolId!, params.attemptId!, membershipId),
  "attempts.takeOver": (s, { params, membershipId }) =>
    takeOverAttempt(s, params.schoolId!, params.attemptId!, membershipId),
  "attempts.receipt": (s, { params, membershipId }) =>
    readReceipt(s, params.schoolId!, params.attemptId!, membershipId),
  "student.startAssignment": (s, { params, membershipId }) =>
    startClassTest(s, params.schoolId!, params.assignmentId!, membershipId),
};

/** The catalogue operations the attempt service answers. */
export const attemptOperationNames = Object.keys(operations) as OperationName[];

const routes = attemptOperationNames.map(routeOf);

export interface AttemptRequest {
  method: string;
  path: string;
  // The body as sent; empty when there was none.
  text: string;
  // The caller's membership in the service's school; null answers 401.
  membershipId: string | null;
}

/** The operation an attempt request names; null when it names none of them. */
export function findAttemptOperation(
  method: string,
  path: string,
): { name: OperationName; params: Record<string, string> } | null {
  return findOperation(routes, method, path);
}

function reply(
  records: AttemptRecords,
  request: AttemptRequest,
  found: { name: OperationName; params: Record<string, string> } | null,
): DemoReply {
  if (request.membershipId === null) return refusal(401, "UNAUTHENTICATED");
  const run = found === null ? undefined : operations[found.name];
  if (found === null || run === undefined) return refusal(404, "NOT_FOUND");
  return run(records, {
    params: found.params,
    membershipId: request.membershipId,
    text: request.text,
  });
}

/** Answers one request to the attempt service and logs it. */
export function answerAttempt(
  records: AttemptRecords,
  request: AttemptRequest,
  found = findAttemptOperation(request.method, request.path),
): DemoReply {
  const attemptId = found?.params.attemptId ?? null;
  const before = attemptId === null ? null : records.revisionOf(attemptId);
  const answer = reply(records, request, found);
  const code =
    answer.status >= 300 && typeof answer.body === "object" && answer.body !== null
      ? String((answer.body as { error?: { code?: string } }).error?.code ?? "")
      : null;
  records.record({
    at: records.iso(),
    method: request.method,
    path: request.path,
    body: request.text === "" ? null : parsed(request.text),
    status: answer.status,
    code,
    revisionBefore: before,
    revisionAfter: attemptId === null ? null : records.revisionOf(attemptId),
  });
  return answer;
}
