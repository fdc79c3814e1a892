// Package ytimer holds the framework's timer jobs.
package ytimer

import (
	"context"
	"time"
)

// JobFunc is the function of a job.
type JobFunc func(ctx context.Context)

// Entry is an added job.
type Entry struct {
	interval time.Duration
	job      JobFunc
}

// Add adds a job run at every interval.
func Add(ctx context.Context, interval time.Duration, job JobFunc) *Entry {
	return &Entry{interval: interval, job: job}
}
