import type { ClassLevel, Id } from "../../core/service/catalogue/records";
import type {
  QuestionListEntry,
  QuestionView,
} from "../../core/service/catalogue/teacherAuthoring";
import { done, refused, type Outcome } from "../http";
import { secondReviewerRequired } from "../school/reviewPolicy";
import { contentHashOf } from "./hash";
import type {
  BankQuestion,
  BankReview,
  BankVersion,
  Curriculum,
  QuestionContent,
  VersionOrigin,
} from "./types";
import { staleRevision } from "../revision";

export interface Finding {
  code: string;
  field: string;
}

export interface BankEnvironment {
  now(): string;
  newId(prefix: string): string;
  // The school's review policy, read live: an admin may change it.
  reviewPolicy(): string;
}

/**
 * The school's question bank: questions, their versions and reviews, and the curricula they
 * belong to. Operations check state and revisions the way the service does and answer their
 * refusal instead of a value; capabilities are checked by the routes.
 */
export class DemoBank {
  readonly questions = new Map<Id, BankQuestion>();
  readonly versions = new Map<Id, BankVersion>();

  constructor(
    readonly curricula: Curriculum[],
    private readonly env: BankEnvironment,
  ) {}

  private clock(): string {
    return this.env.now();
  }

  private reviewPolicy(): string {
    return this.env.reviewPolicy();
  }

  curriculum(id: Id): Curriculum | undefined {
    return this.curricula.find((c) => c.version.id === id);
  }

  curriculumOfLevel(level: ClassLevel): Curriculum | undefined {
    return this.curricula.find((c) => c.version.classLevel === level);
  }

  chapterKeysOf(curriculum: Curriculum): string[] {
    return curriculum.items.filter((i) => i.kind === "chapter").map((i) => i.sourceKey);
  }

  outcomeKeysOf(curriculum: Curriculum, chapterKey: string): string[] {
    return curriculum.outcomes.filter((o) => o.chapterKey === chapterKey).map((o) => o.outcomeKey);
  }

  latest(question: BankQuestion): BankVersion {
    return this.versions.get(question.versionIds[question.versionIds.length - 1]!)!;
  }

  // What the service's own checks find in a version; findings block submitting and approving.
  findings(version: BankVersion): Finding[] {
    const question = this.questions.get(version.questionId)!;
    const curriculum = this.curriculum(question.curriculumId);
    const out: Finding[] = [];
    const c = version.content;
    if (!curriculum || !this.chapterKeysOf(curriculum).includes(c.chapterKey))
      out.push({ code: "CHAPTER_UNKNOWN", field: "chapterKey" });
    if (c.outcomeKeys.length === 0) out.push({ code: "OUTCOMES_MISSING", field: "outcomeKeys" });
    const b = c.body;
    if (b.type === "short_answer" || b.type === "programming") {
      const total = (b.criteria ?? []).reduce((sum, k) => sum + k.marks, 0);
      if (total !== c.marks) out.push({ code: "RUBRIC_TOTAL_MISMATCH", field: "body.criteria" });
    }
    return out;
  }

  publishNeedsReview(version: BankVersion): boolean {
    if (!secondReviewerRequired(this.reviewPolicy())) return false;
    return !version.reviews.some(
      (r) => r.decision === "approved" && r.contentHash === version.contentHash,
    );
  }

  entry(question: BankQuestion): QuestionListEntry {
    const latest = this.latest(question);
    return {
      questionId: question.id,
      classLevel: question.classLevel,
      chapterKey: latest.content.chapterKey,
      type: latest.content.body.type,
      stem: latest.content.stem,
      latestVersionId: latest.id,
      latestState: latest.state,
      currentVersionId: question.currentVersionId,
      versions: question.versionIds.length,
      missingOutcomes: latest.content.outcomeKeys.length === 0,
      retired: question.retiredAt !== null,
      revision: question.revision,
    };
  }

  // Newest question first, as the bank screen lists them.
  list(): QuestionListEntry[] {
    return [...this.questions.values()]
      .sort((a, b) => (a.createdAt < b.createdAt ? 1 : a.createdAt > b.createdAt ? -1 : 0))
      .map((q) => this.entry(q));
  }

  // Of a version the bank holds (`find` answers whether it does).
  view(versionId: Id, viewerMembershipId: Id): QuestionView {
    const version = this.versions.get(versionId)!;
    const question = this.questions.get(version.questionId)!;
    return structuredClone({
      question: {
        id: question.id,
        curriculumId: question.curriculumId,
        classLevel: question.classLevel,
        currentVersionId: question.currentVersionId,
        retiredAt: question.retiredAt,
        retiredReason: question.retiredReason,
        solutionExposed: question.solutionExposed,
        revision: question.revision,
      },
      version: {
        id: version.id,
        versionNo: version.versionNo,
        parentVersionId: version.parentVersionId,
        state: version.state,
        content: version.content,
        contentHash: version.contentHash,
        origin: version.origin,
        publishedAt: version.publishedAt,
        revision: version.revision,
      },
      reviews: version.reviews.map((r) => ({
        decision: r.decision,
        contentHash: r.contentHash,
        comment: r.comment,
        reviewedAt: r.reviewedAt,
      })),
      issues: this.findings(version),
      viewer: {
        authored: version.authorMembershipId === viewerMembershipId,
        publishNeedsReview: this.publishNeedsReview(version),
      },
    });
  }

  find(versionId: Id): Outcome<BankVersion> {
    const version = this.versions.get(versionId);
    return version ? done(version) : refused(404, "NOT_FOUND");
  }

  private nextId(prefix: string): string {
    return this.env.newId(prefix);
  }

  /** A new question with its first version as a draft. */
  create(
    curriculumId: Id,
    content: QuestionContent,
    authorMembershipId: Id,
    origin: VersionOrigin = { kind: "authored" },
    ids?: { questionId: Id; versionId: Id },
  ): Outcome<BankVersion> {
    const curriculum = this.curriculum(curriculumId);
    if (!curriculum) return refused(404, "NOT_FOUND");
    const now = this.clock();
    const question: BankQuestion = {
      id: ids?.questionId ?? this.nextId("q"),
      curriculumId,
      classLevel: curriculum.version.classLevel,
      currentVersionId: null,
      retiredAt: null,
      retiredReason: null,
      solutionExposed: false,
      revision: 1,
      createdAt: now,
      versionIds: [],
    };
    this.questions.set(question.id, question);
    return done(this.addVersion(question, content, authorMembershipId, origin, ids?.versionId));
  }

  /** A new draft version of an existing question (an edit or an import's new version). */
  addVersion(
    question: BankQuestion,
    content: QuestionContent,
    authorMembershipId: Id,
    origin: VersionOrigin,
    versionId?: Id,
  ): BankVersion {
    const parent = question.versionIds.length > 0 ? this.latest(question) : null;
    const version: BankVersion = {
      id: versionId ?? this.nextId("qv"),
      questionId: question.id,
      versionNo: (parent?.versionNo ?? 0) + 1,
      parentVersionId: parent?.id ?? null,
      state: "draft",
      content: structuredClone(content),
      contentHash: contentHashOf(content),
      origin,
      authorMembershipId,
      createdAt: this.clock(),
      publishedAt: null,
      revision: 1,
      reviews: [],
    };
    this.versions.set(version.id, version);
    question.versionIds.push(version.id);
    question.revision += question.versionIds.length > 1 ? 1 : 0;
    return version;
  }

  // A version whose question is still in use: one that is retired takes no more steps.
  private live(versionId: Id): Outcome<{ version: BankVersion; question: BankQuestion }> {
    const version = this.versions.get(versionId);
    if (!version) return refused(404, "NOT_FOUND");
    const question = this.questions.get(version.questionId)!;
    if (question.retiredAt !== null) return refused(409, "QUESTION_RETIRED");
    return done({ version, question });
  }

  submit(versionId: Id, expectedRevision: number): Outcome<BankVersion> {
    const found = this.live(versionId);
    if (!found.ok) return found;
    const { version } = found.value;
    if (version.state !== "draft") return refused(409, "CONFLICT");
    if (expectedRevision !== version.revision) return staleRevision();
    if (this.findings(version).length > 0) return refused(422, "QUESTION_INVALID");
    version.state = "in_review";
    version.revision += 1;
    return done(version);
  }

  review(
    versionId: Id,
    reviewerMembershipId: Id,
    contentHash: string,
    decision: BankReview["decision"],
    comment: string | null,
  ): Outcome<BankVersion> {
    const found = this.live(versionId);
    if (!found.ok) return found;
    const { version } = found.value;
    if (version.state !== "in_review") return refused(409, "QUESTION_NOT_IN_REVIEW");
    if (version.authorMembershipId === reviewerMembershipId)
      return refused(403, "REVIEWER_IS_AUTHOR");
    if (contentHash !== version.contentHash) return refused(409, "QUESTION_STALE");
    if (decision === "changes_requested" && (comment ?? "").trim().length < 3)
      return refused(400, "VALIDATION_FAILED", ["comment"]);
    if (decision === "approved" && this.findings(version).length > 0)
      return refused(422, "QUESTION_INVALID");
    version.reviews.push({
      decision,
      contentHash,
      comment: comment === null || comment.trim() === "" ? null : comment.trim(),
      reviewedAt: this.clock(),
      reviewerMembershipId,
    });
    if (decision === "changes_requested") version.state = "draft";
    version.revision += 1;
    return done(version);
  }

  publish(versionId: Id, expectedRevision: number, contentHash: string): Outcome<BankVersion> {
    const found = this.live(versionId);
    if (!found.ok) return found;
    const { version, question } = found.value;
    if (version.state !== "in_review") return refused(409, "QUESTION_NOT_IN_REVIEW");
    if (expectedRevision !== version.revision) return staleRevision();
    if (contentHash !== version.contentHash) return refused(409, "QUESTION_STALE");
    if (this.findings(version).length > 0) return refused(422, "QUESTION_INVALID");
    if (this.publishNeedsReview(version)) return refused(409, "REVIEW_REQUIRED");
    this.publishNow(question, version);
    return done(version);
  }

  // Makes a version the question's current one; the one it replaces is superseded.
  publishNow(question: BankQuestion, version: BankVersion): void {
    const previous = question.currentVersionId
      ? this.versions.get(question.currentVersionId)
      : null;
    if (previous && previous !== version) {
      previous.state = "superseded";
      previous.revision += 1;
    }
    version.state = "published";
    version.publishedAt = this.clock();
    version.revision += 1;
    question.currentVersionId = version.id;
    question.revision += 1;
  }

  /** Puts new content into an open draft (an import's accepted update); its reviews no longer apply. */
  replaceDraft(
    versionId: Id,
    content: QuestionContent,
    authorMembershipId: Id,
  ): Outcome<BankVersion> {
    const version = this.versions.get(versionId);
    if (!version) return refused(404, "NOT_FOUND");
    if (version.state !== "draft") return refused(409, "QUESTION_NOT_DRAFT");
    version.content = structuredClone(content);
    version.contentHash = contentHashOf(content);
    version.authorMembershipId = authorMembershipId;
    version.revision += 1;
    return done(version);
  }

  retire(questionId: Id, reason: string): Outcome<void> {
    const question = this.questions.get(questionId);
    if (!question) return refused(404, "NOT_FOUND");
    if (question.retiredAt !== null) return done(undefined);
    question.retiredAt = this.clock();
    question.retiredReason = reason;
    question.revision += 1;
    return done(undefined);
  }

  /** Takes back a draft version nobody has used; the question goes with its only version. */
  removeDraft(versionId: Id): Outcome<void> {
    const version = this.versions.get(versionId);
    if (!version) return refused(404, "NOT_FOUND");
    if (version.state !== "draft") return refused(409, "QUESTION_NOT_DRAFT");
    const question = this.questions.get(version.questionId)!;
    this.versions.delete(versionId);
    question.versionIds = question.versionIds.filter((id) => id !== versionId);
    if (question.versionIds.length === 0) this.questions.delete(question.id);
    else question.revision += 1;
    return done(undefined);
  }
}
