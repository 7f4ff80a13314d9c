// The school's review policy has two names for each of its two rules; the older names stay valid.
const AUTHORS_MAY_APPROVE = new Set(["single_reviewer", "self_allowed"]);

/**
 * Whether content needs the approval of someone other than its author before it is published.
 * A name the demo does not know is taken as the stricter rule.
 */
export function secondReviewerRequired(policy: string): boolean {
  return !AUTHORS_MAY_APPROVE.has(policy);
}
